#ifndef CLIENT_REST_ERROR_H
#define CLIENT_REST_ERROR_H

#include "client/client_export.h"
#include "client/rest/servererror.h"

#include <QObject>
#include <QString>

namespace Rest {

// How one dealer API request ended.
class CLIENT_EXPORT Error
{
    Q_GADGET

public:
    enum Type {
        NoError = 0,
        NetworkError = 1, // no HTTP answer, or the answer broke off
        ServerError = 2, // an HTTP status other than 200
        ParseError = 3, // status 200 but not the expected JSON
        CancelError = 4, // the operator closed the one-time-code entry
    };
    Q_ENUM(Type)

    static QString typeName(Type type);

    Type type = NoError;
    Rest::ServerError serverError;
    int networkError = 0;
    // The request went out and no whole answer of the server came back (the connection broke,
    // the deadline passed, the answer was cut, unreadable or too large, or a gateway answered in
    // the server's place): the server may have carried it out.
    bool outcomeUnknown = false;
};

} // namespace Rest

#endif
