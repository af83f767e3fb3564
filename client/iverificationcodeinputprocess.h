#ifndef CLIENT_IVERIFICATIONCODEINPUTPROCESS_H
#define CLIENT_IVERIFICATIONCODEINPUTPROCESS_H

#include "client/client_export.h"
#include "client/verificationcodeinputprocesssignaler.h"

#include <QString>

// Asks the operator for the one-time code the server sent to a phone.
class CLIENT_EXPORT IVerificationCodeInputProcess
{
public:
    IVerificationCodeInputProcess();
    virtual ~IVerificationCodeInputProcess();

    virtual void start(const QString &phone) = 0;

    VerificationCodeInputProcessSignaler *signaler;

private:
    Q_DISABLE_COPY(IVerificationCodeInputProcess)
};

#endif
