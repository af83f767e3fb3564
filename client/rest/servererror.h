#ifndef CLIENT_REST_SERVERERROR_H
#define CLIENT_REST_SERVERERROR_H

#include "client/client_export.h"
#include "client/rest/fielderror.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace Rest {

// What the dealer server said about a refused request: the HTTP status, the kind of refusal and
// the texts of its error body.
class CLIENT_EXPORT ServerError
{
    Q_GADGET

public:
    enum Type {
        NoError = 0,
        UnknowError = 1,
        BadRequest = 2,
        Forbidden = 3,
        Permissions = 4,
        SessionExpired = 5,
        SessionInvalid = 6,
        SignatureInvalid = 7,
        UserUnauthorized = 8,
        UserInactive = 9,
        UserUnverified = 10,
    };
    Q_ENUM(Type)

    static ServerError parse(int httpStatus, const QByteArray &body);
    static QString typeName(Type type);
    // Whether code is one of the server's codes that give a refusal its kind.
    static bool isKnownCode(const QString &code);

    // Reads "Code", "Id", "Message" and "Fields" of the body's "Error" object; leaves them empty
    // when the body is no such JSON.
    void parseBody(const QByteArray &body);

    int httpStatus = 0;
    Type type = NoError;
    QString code;
    QString id;
    QString message;
    QList<FieldError> fields;

private:
    static Type typeFromStatus(int httpStatus);
    static Type typeFromCode(const QString &code, Type fallback);
};

} // namespace Rest

#endif
