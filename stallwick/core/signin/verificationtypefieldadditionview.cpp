#include "stallwick/core/signin/verificationtypefieldadditionview.h"

#include "panelry/iconcreater.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// Room for a usual key file name; a longer one is shortened in the middle.
constexpr int KeyNameWidth = 220;

} // namespace

VerificationTypeFieldAdditionView::VerificationTypeFieldAdditionView(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("frameVerificationTypeFieldAdditionView"));
    labelKeyName = new QLabel(this);
    labelKeyName->setObjectName(QStringLiteral("labelKeyName"));
    labelKeyName->setTextFormat(Qt::PlainText);
    labelKeyName->setFixedWidth(KeyNameWidth);
    labelKeyName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    toolButtonOpenKey = createToolButton("toolButtonOpenKey", "open-file");
    toolButtonOpenKey->setToolTip(tr("Open key"));
    toolButtonCreateKey = createToolButton("toolButtonCreateKey", "add-file");
    toolButtonCreateKey->setEnabled(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(labelKeyName);
    layout->addWidget(toolButtonOpenKey);
    layout->addWidget(toolButtonCreateKey);

    // Hidden while SMS is chosen, it keeps its room, which no key name
    // changes: the choices beside it and the window's height stay as they
    // are when the type or the key changes.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

QToolButton *VerificationTypeFieldAdditionView::createToolButton(
    const char *name, const char *iconName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setIcon(IconCreater::create(QLatin1String(iconName), false));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void VerificationTypeFieldAdditionView::setKeyPath(const QString &path)
{
    // Measured in the label's own font, which its style sheet sets.
    labelKeyName->ensurePolished();
    labelKeyName->setText(labelKeyName->fontMetrics().elidedText(
        QFileInfo(path).fileName(), Qt::ElideMiddle, labelKeyName->contentsRect().width()));
    labelKeyName->setToolTip(path);
    emit keyPathChanged(path);
}

QString VerificationTypeFieldAdditionView::keyPath() const
{
    return labelKeyName->toolTip();
}
