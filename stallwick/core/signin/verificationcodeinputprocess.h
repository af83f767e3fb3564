#pragma once

#include "client/iverificationcodeinputprocess.h"

#include <QObject>
#include <QPointer>

class VerificationCodeWindow;
class QWidget;

// Shows the code window in place of the active window and hands the code,
// or the cancellation, to the client. Either signal is the last thing the
// process does: the client may delete it while handling the signal.
class VerificationCodeInputProcess : public QObject, public IVerificationCodeInputProcess
{
    Q_OBJECT

public:
    explicit VerificationCodeInputProcess(QObject *parent = nullptr);
    ~VerificationCodeInputProcess() override;

    void start(const QString &phone) override;

private slots:
    void onButtonClicked();
    void onCloseClicked();

private:
    void closeCodeWindow();

    // Released with deleteLater: the process may be deleted from inside the
    // window's own click handler.
    QPointer<VerificationCodeWindow> codeWindow;
    // Not owned; it may go away with its owner while the code is asked.
    QPointer<QWidget> previousWindow;
};
