#ifndef CLIENT_IACCESS_H
#define CLIENT_IACCESS_H

#include "client/accesssignaler.h"
#include "client/client_export.h"

#include <QByteArray>
#include <QString>

class ClientConfig;

// The sign-in side of the client. Results arrive through signaler, which the
// interface creates and deletes.
class CLIENT_EXPORT IAccess
{
public:
    IAccess();
    virtual ~IAccess();

    virtual void login(const QString &agentNumber, const QString &login, const QString &password)
        = 0;
    virtual void updatePublicKey(const QByteArray &publicKey) = 0;
    virtual void setPrivateKey(const QString &keyPath) = 0;
    // Asks the server, with one read signed by the private key in the file at keyPath, whether
    // that key is the operator's key now; the answer comes by privateKeyChecked. The key signs
    // that one request only: the key of setPrivateKey stays.
    virtual void checkPrivateKey(const QString &keyPath) = 0;
    virtual void setClientConfig(const ClientConfig &config) = 0;
    virtual void setLanguage(const QString &language) = 0;

    AccessSignaler *signaler;

private:
    Q_DISABLE_COPY(IAccess)
};

#endif
