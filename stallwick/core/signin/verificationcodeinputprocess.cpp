/*
 * Swaps the active window for a modal code window and back again, passing the typed code or the
 * cancellation on through signaler.
 */
#include "stallwick/core/signin/verificationcodeinputprocess.h"

#include "stallwick/core/signin/verificationcodewindow.h"

#include <QApplication>

VerificationCodeInputProcess::VerificationCodeInputProcess(QObject *parent) : QObject(parent) { }

VerificationCodeInputProcess::~VerificationCodeInputProcess()
{
    closeCodeWindow();
}

void VerificationCodeInputProcess::start(const QString &phone)
{
    // The active window is remembered, hidden, and shown again whichever way the code window
    // closes.
    previousWindow = QApplication::activeWindow();
    if (previousWindow)
        previousWindow->hide();
    // A window left from an earlier start is closed first, so only one code window exists.
    closeCodeWindow();

    codeWindow = new VerificationCodeWindow(phone);
    codeWindow->setWindowModality(Qt::ApplicationModal);
    if (previousWindow)
        codeWindow->move(previousWindow->pos());
    connect(codeWindow, &NewBaseWidget::buttonClicked, this,
        &VerificationCodeInputProcess::onButtonClicked);
    connect(codeWindow, &NewBaseWidget::closeClicked, this,
        &VerificationCodeInputProcess::onCloseClicked);
    codeWindow->show();
    codeWindow->activateWindow();
}

void VerificationCodeInputProcess::onButtonClicked()
{
    // The code is read before the window is closed and released.
    const QString code = codeWindow->code();
    closeCodeWindow();
    if (previousWindow)
        previousWindow->show();
    emit signaler->finished(code);
}

void VerificationCodeInputProcess::onCloseClicked()
{
    closeCodeWindow();
    if (previousWindow)
        previousWindow->show();
    emit signaler->canceled();
}

void VerificationCodeInputProcess::closeCodeWindow()
{
    if (!codeWindow)
        return;
    // Disconnecting first means nothing the closing window sends reaches this process.
    codeWindow->disconnect(this);
    codeWindow->forceClose();
    codeWindow->deleteLater();
    codeWindow = nullptr;
}
