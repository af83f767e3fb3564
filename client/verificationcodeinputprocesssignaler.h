#ifndef CLIENT_VERIFICATIONCODEINPUTPROCESSSIGNALER_H
#define CLIENT_VERIFICATIONCODEINPUTPROCESSSIGNALER_H

#include "client/client_export.h"

#include <QObject>
#include <QString>

// The signals of a one-time-code input; exactly one of them follows each
// start, as the process's last act.
class CLIENT_EXPORT VerificationCodeInputProcessSignaler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void finished(QString code);
    void canceled();
};

#endif
