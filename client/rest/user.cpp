/*
 * Maps a user to and from the server's JSON, using the same four keys in both directions.
 */
#include "client/rest/user.h"

#include "client/rest/jsonfields.h"

namespace Rest {

void User::fromJson(const QJsonObject &json)
{
    login = readString(json, QLatin1String("Login"));
    name = readString(json, QLatin1String("Name"));
    active = readBool(json, QLatin1String("Active"));
    signatureType = readString(json, QLatin1String("SignatureType"));
}

QJsonObject User::toJson() const
{
    return QJsonObject {
        { QLatin1String("Login"), login },
        { QLatin1String("Name"), name },
        { QLatin1String("Active"), active },
        { QLatin1String("SignatureType"), signatureType },
    };
}

} // namespace Rest
