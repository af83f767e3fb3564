#include "panelry/standardmaketfieldview.h"

#include "panelry/formhelpers.h"
#include "panelry/ipopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QVariant>

namespace {

const char requiredMark[] = "*";

QFrame *namedFrame(const char *name)
{
    auto *frame = new QFrame(nullptr);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

} // namespace

StandardMaketFieldView::StandardMaketFieldView(QWidget *parent) : AbstractMaketFieldView(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("StandardMaketFieldView"));
    buildForm();
    labelCaption->clear();
    labelDescription->clear();
    frameBottom->hide();
}

void StandardMaketFieldView::buildForm()
{
    setProperty("border", false);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    buildHeader();
    buildContent();
    buildBottom();
    resize(400, 300);
    QMetaObject::connectSlotsByName(this);
}

void StandardMaketFieldView::buildHeader()
{
    frameHeader = namedFrame("frameHeader");
    layoutHeader = createTightRowLayout(frameHeader);
    layoutHeader->setObjectName(QStringLiteral("layoutHeader"));
    labelRequiredIndicator = new QLabel(frameHeader);
    labelRequiredIndicator->setObjectName(QStringLiteral("labelRequiredIndicator"));
    labelRequiredIndicator->setMinimumSize(20, 0);
    labelRequiredIndicator->setMaximumSize(20, QWIDGETSIZE_MAX);
    labelRequiredIndicator->setAlignment(Qt::AlignCenter);
    labelCaption = new QLabel(tr("TextLabel"), frameHeader);
    labelCaption->setObjectName(QStringLiteral("labelCaption"));
    labelCaption->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    labelCaption->setIndent(2);
    labelDescription = new QLabel(tr("TextLabel"), frameHeader);
    labelDescription->setObjectName(QStringLiteral("labelDescription"));
    layoutHeader->addWidget(labelRequiredIndicator);
    layoutHeader->addWidget(labelCaption);
    layoutHeader->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layoutHeader->addWidget(labelDescription);
    verticalLayout->addWidget(frameHeader);
}

void StandardMaketFieldView::buildContent()
{
    frameContent = namedFrame("frameContent");
    layoutContent = createTightRowLayout(frameContent);
    layoutContent->setObjectName(QStringLiteral("layoutContent"));
    layoutContent->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    frameView = namedFrame("frameView");
    layoutView = createTightRowLayout(frameView);
    layoutView->setObjectName(QStringLiteral("layoutView"));
    layoutContent->addWidget(frameView);
    verticalLayout->addWidget(frameContent);
}

void StandardMaketFieldView::buildBottom()
{
    frameBottom = namedFrame("frameBottom");
    layoutBottom = createTightRowLayout(frameBottom);
    layoutBottom->setObjectName(QStringLiteral("layoutBottom"));
    layoutBottom->setContentsMargins(10, 0, 0, 0);
    verticalLayout->addWidget(frameBottom);
}

QString StandardMaketFieldView::caption() const
{
    return labelCaption->text();
}

void StandardMaketFieldView::setCaption(const QString &caption)
{
    labelCaption->setText(caption);
}

bool StandardMaketFieldView::required() const
{
    return labelRequiredIndicator->text() == QLatin1String(requiredMark);
}

void StandardMaketFieldView::setRequired(bool required)
{
    labelRequiredIndicator->setText(required ? QLatin1String(requiredMark) : QString());
}

bool StandardMaketFieldView::isCaptionHighlighted() const
{
    return labelCaption->property("highlighted").toBool();
}

void StandardMaketFieldView::setCaptionHighlighted(bool highlighted) const
{
    restyleWithProperty(labelCaption, "highlighted", highlighted);
}

QString StandardMaketFieldView::description() const
{
    return labelDescription->text();
}

void StandardMaketFieldView::setDescription(const QString &description)
{
    labelDescription->setText(description);
}

void StandardMaketFieldView::setView(QWidget *view)
{
    layoutView->addWidget(view);
}

void StandardMaketFieldView::setBorderEnable(bool enabled)
{
    restyleWithProperty(this, "border", enabled);
    update();
}

// The list covers the editor row and everything under it, as wide as the
// whole caption frame, so that frame and list read as one box.
void StandardMaketFieldView::viewPopup(IPopup *popup)
{
    setBorderEnable(true);
    popup->viewPopup();
    QWidget *editorRow = frameContent ? static_cast<QWidget *>(frameContent) : frameView;
    const int left = mapToGlobal(QPoint(0, 0)).x();
    const int top = editorRow->mapToGlobal(QPoint(0, 0)).y();
    popup->setPopupGeometry(QRect(left, top, width(), popup->popupGeometry().height()));
}

void StandardMaketFieldView::closePopup(IPopup *popup)
{
    setBorderEnable(false);
    popup->closePopup();
}
