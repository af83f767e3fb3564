/*
 * Turns a refused request's HTTP status and body into a ServerError. parse records the status,
 * reads the body's "Error" object, then picks the type. A code from the table decides the type,
 * and the status is used only when the code is not in the table. isKnownCode reuses the same
 * table, with NoError marking a code that is not found.
 */
#include "client/rest/servererror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>

namespace Rest {

ServerError ServerError::parse(int httpStatus, const QByteArray &body)
{
    ServerError error;
    error.httpStatus = httpStatus;
    error.parseBody(body);
    // The code wins over the status. A 401 with code "SessionExpired" becomes SessionExpired,
    // while a 401 with an unknown or empty code falls back to UserUnauthorized.
    error.type = typeFromCode(error.code, typeFromStatus(httpStatus));
    return error;
}

QString ServerError::typeName(Type type)
{
    // Gives the enumerator's name as declared, e.g. "Forbidden" for Forbidden, through the Q_ENUM
    // registration in the header.
    return QString::fromLatin1(QMetaEnum::fromType<Type>().valueToKey(type));
}

bool ServerError::isKnownCode(const QString &code)
{
    // NoError is not in the code table, so getting it back means the code did not match.
    return typeFromCode(code, NoError) != NoError;
}

void ServerError::parseBody(const QByteArray &body)
{
    // A body that is not a JSON object gives an empty object, so the check below returns and every
    // text stays empty.
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    if (!root.contains(QLatin1String("Error")))
        return;
    const QJsonObject error = root.value(QLatin1String("Error")).toObject();
    code = error.value(QLatin1String("Code")).toString();
    id = error.value(QLatin1String("Id")).toString();
    message = error.value(QLatin1String("Message")).toString();
    const QJsonObject fieldObject = error.value(QLatin1String("Fields")).toObject();
    // Each key of "Fields" becomes one FieldError whose messages are that key's array entries. A
    // value that is not an array adds no messages.
    for (auto field = fieldObject.begin(); field != fieldObject.end(); ++field) {
        FieldError fieldError { field.key(), {} };
        for (const QJsonValue &text : field.value().toArray())
            fieldError.messages.append(text.toString());
        fields.append(fieldError);
    }
}

ServerError::Type ServerError::typeFromStatus(int httpStatus)
{
    switch (httpStatus) {
    case 400:
        return BadRequest;
    case 401:
        return UserUnauthorized;
    case 403:
        return Forbidden;
    default:
        // Any other status, e.g. 404 or 500, gives UnknowError unless the code overrides it.
        return UnknowError;
    }
}

ServerError::Type ServerError::typeFromCode(const QString &code, Type fallback)
{
    static const QList<QPair<QString, Type>> codes {
        { QStringLiteral("SessionExpired"), SessionExpired },
        { QStringLiteral("SignatureInvalid"), SignatureInvalid },
        { QStringLiteral("SessionInvalid"), SessionInvalid },
        { QStringLiteral("UserInactive"), UserInactive },
        { QStringLiteral("Verification"), UserUnverified },
        { QStringLiteral("Permissions"), Permissions },
    };
    for (const auto &entry : codes) {
        // Matching is exact and case-sensitive, so "sessionexpired" gets the fallback.
        if (entry.first == code)
            return entry.second;
    }
    return fallback;
}

} // namespace Rest
