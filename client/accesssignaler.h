#ifndef CLIENT_ACCESSSIGNALER_H
#define CLIENT_ACCESSSIGNALER_H

#include "client/client_export.h"
#include "client/reply.h"

#include <QObject>
#include <QString>

// The signals of IAccess.
class CLIENT_EXPORT AccessSignaler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void log(QString text, bool isDebug);
    void connected(const Reply &reply);
    void disconnected(QString text);
    void userBlocked(QString text);
    void publicKeyUpdated(const Reply &reply);
    // The answer to checkPrivateKey: ok when the server accepted the signed read; failed with a
    // known outcome when it refused the read for its signature, so that the key is not the
    // operator's; failed with the outcome unknown when the check could not tell.
    void privateKeyChecked(const Reply &reply);
};

#endif
