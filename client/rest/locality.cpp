#include "client/rest/locality.h"

#include "client/rest/jsonfields.h"

namespace Rest {

void Locality::fromJson(const QJsonObject &json)
{
    code = readString(json, QLatin1String("Code"));
    region = readString(json, QLatin1String("Region"));
    locality = readString(json, QLatin1String("Locality"));
}

QJsonObject Locality::toJson() const
{
    return QJsonObject {
        { QLatin1String("Code"), code },
        { QLatin1String("Region"), region },
        { QLatin1String("Locality"), locality },
    };
}

} // namespace Rest
