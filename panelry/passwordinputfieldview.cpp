#include "panelry/passwordinputfieldview.h"

#include "panelry/customlineedit.h"
#include "panelry/formhelpers.h"
#include "panelry/iconcreater.h"

#include <QHBoxLayout>
#include <QToolButton>

PasswordInputFieldView::PasswordInputFieldView()
{
    build();
}

PasswordInputFieldView::PasswordInputFieldView(AbstractMaketFieldView *maket)
    : LineEditInputFieldView(maket)
{
    build();
}

QToolButton *PasswordInputFieldView::createToolButton(const char *name) const
{
    auto *button = new QToolButton(nullptr);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(QLatin1String(name));
    return button;
}

void PasswordInputFieldView::build()
{
    buttonPassview_ = createToolButton("ButtonPassview");
    buttonPassview_->setCheckable(true);
    connect(buttonPassview_, &QToolButton::toggled, this, &PasswordInputFieldView::onButtonToggled);
    buttonPassview_->toggle();

    buttonPassgen_ = createToolButton("ButtonsPassgen");
    buttonPassgen_->setIcon(IconCreater::create(QStringLiteral("random"), false));
    buttonPassgen_->setToolTip(tr("Generate"));
    connect(buttonPassgen_, &QToolButton::clicked, this,
        &PasswordInputFieldView::generatePasswordClicked);

    auto *buttons = new QFrame(nullptr);
    buttons->setObjectName(QStringLiteral("PasswordFieldViewButtons"));
    QHBoxLayout *layout = createTightRowLayout(buttons);
    layout->addWidget(buttonPassgen_);
    layout->addWidget(buttonPassview_);
    editorLayout()->addWidget(buttons);
}

void PasswordInputFieldView::setVisibleButtonGeneratePassword(bool visible)
{
    buttonPassgen_->setVisible(visible);
}

void PasswordInputFieldView::onButtonToggled(bool checked)
{
    lineEdit()->setEchoMode(checked ? QLineEdit::Password : QLineEdit::Normal);
    buttonPassview_->setIcon(
        IconCreater::create(checked ? QStringLiteral("show") : QStringLiteral("hide"), false));
    buttonPassview_->setToolTip(checked ? tr("Show") : tr("Hide"));
}
