#ifndef CLIENT_REST_REQUEST_H
#define CLIENT_REST_REQUEST_H

#include "client/client_export.h"
#include "client/rest/session.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>

namespace Rest {

// One dealer API request as it is sent: method, the session it was built with, body, and the
// network request with URL and headers.
class CLIENT_EXPORT Request
{
    Q_GADGET

public:
    enum Type {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
    };
    Q_ENUM(Type)

    static QString typeName(Type type);

    // What of the request a log hides wherever it shows: the session key and the signature of its
    // Authorization header, and the keys of its body. What the operator typed is not among them:
    // of a request that carries it no text of the server is logged at all.
    QStringList secrets() const;
    // Whether the request carries what the operator typed as a secret: a password or a new
    // password in its body, or a one-time code in its Authorization header. A server may repeat
    // it in its answer in any encoding, so nothing of the answer's text is to be logged.
    bool carriesCredentials() const;
    // Whether the request may change what the server holds: every method but GET.
    bool changesServer() const;

    Type type = GET;
    Session session;
    QByteArray body;
    QNetworkRequest networkRequest;

private:
    // The values of every item of the Authorization header that begins with name ("otp="): a
    // session key may hold a comma and such an item of its own, ahead of the real one.
    QStringList authorizationItems(const QByteArray &name) const;
};

} // namespace Rest

#endif
