/*
 * Builds a one-field window for the code, enabling "Continue" from a watcher's result and letting
 * Return act like the button.
 */
#include "stallwick/core/signin/verificationcodewindow.h"

#include "panelry/abstractmaketfieldview.h"
#include "panelry/fieldviewlist.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/newheaderwidget.h"
#include "panelry/standardvalidator.h"

#include <QLabel>

VerificationCodeWindow::VerificationCodeWindow(const QString &phone, QWidget *parent)
    : NewBaseWidget(parent)
{
    codeFieldView = new LineEditInputFieldView;
    // The phone comes from the server: shown as it is, never as markup.
    if (auto *caption = codeFieldView->maket()->findChild<QLabel *>(QStringLiteral("labelCaption")))
        caption->setTextFormat(Qt::PlainText);
    // The caption joins the translated prompt and the phone with one space.
    codeFieldView->maket()->setCaption(
        QStringLiteral("%1 %2").arg(tr("Enter the one-time password sent to phone"), phone));
    // Return presses the button only while it is enabled, so it never gets past a failed check.
    connect(codeFieldView, &AbstractFieldView::returnPressed, this,
        &VerificationCodeWindow::onCodeFieldReturnPressed);

    auto *fieldViewList = new FieldViewList(nullptr);
    fieldViewList->addFieldView(codeFieldView);
    auto *watcher = new FieldViewWatcher(codeFieldView, true, this);
    watcher->setValidatorDescriptionDisplayEnabled(false);
    watcher->setValidator(new StandardValidator(true, this));
    connect(watcher, &FieldViewWatcher::stageChanged, this,
        &VerificationCodeWindow::onCodeWatcherStateChanged);

    headerWidget()->setTitle(tr("Confirm the number"));
    setButtonText(tr("Continue"));
    // The starting state is applied at once, so "Continue" matches the field from the start.
    onCodeWatcherStateChanged(watcher->state());
    setLeftButtonVisible(false);
    setRightButtonVisible(false);
    setContentWidget(fieldViewList);
    setMinimumWidth(700);
    // Focus starts in the code field, ready for typing.
    codeFieldView->setFocus();
}

QString VerificationCodeWindow::code()
{
    const QString code = codeFieldView->value().toString();
    // The field is emptied on reading, so a second call returns an empty string.
    codeFieldView->setValue(QVariant());
    return code;
}

void VerificationCodeWindow::onCodeFieldReturnPressed()
{
    if (isButtonEnabled())
        emit buttonClicked();
}

void VerificationCodeWindow::onCodeWatcherStateChanged(FieldViewWatcher::State state)
{
    // "Continue" follows the watcher's result alone.
    setButtonEnabled(state.result == 0);
}
