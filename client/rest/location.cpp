#include "client/rest/location.h"

#include "client/rest/jsonfields.h"

namespace Rest {

void Location::fromJson(const QJsonObject &json)
{
    typeId = readString(json, QLatin1String("TypeId"));
    locality.fromJson(readObject(json, QLatin1String("Locality")));
    street = readString(json, QLatin1String("Street"));
    house = readString(json, QLatin1String("House"));
}

QJsonObject Location::toJson() const
{
    return QJsonObject {
        { QLatin1String("TypeId"), typeId },
        { QLatin1String("Locality"), locality.toJson() },
        { QLatin1String("Street"), street },
        { QLatin1String("House"), house },
    };
}

} // namespace Rest
