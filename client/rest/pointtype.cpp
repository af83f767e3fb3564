#include "client/rest/pointtype.h"

#include "client/rest/jsonfields.h"

#include <QJsonArray>

namespace Rest {

void PointType::fromJson(const QJsonObject &json)
{
    id = readInt(json, QLatin1String("Id"), -1);
    description = readString(json, QLatin1String("Description"));
    maxUsersCount = readInt(json, QLatin1String("MaxUsersCount"), 0);
    supportSerial = readBool(json, QLatin1String("SupportSerial"));
    signatureTypes.clear();
    const QJsonArray words = readArray(json, QLatin1String("SignatureTypes"));
    for (const QJsonValue &word : words)
        signatureTypes.append(word.toString());
}

QJsonObject PointType::toJson() const
{
    return QJsonObject {
        { QLatin1String("Id"), id },
        { QLatin1String("Description"), description },
        { QLatin1String("MaxUsersCount"), maxUsersCount },
        { QLatin1String("SupportSerial"), supportSerial },
        { QLatin1String("SignatureTypes"), QJsonArray::fromStringList(signatureTypes) },
    };
}

} // namespace Rest
