#include "client/rest/point.h"

#include "client/rest/jsonfields.h"

#include <QJsonArray>

namespace Rest {

void Point::fromJson(const QJsonObject &json)
{
    id = readInt(json, QLatin1String("Id"), -1);
    typeId = readInt(json, QLatin1String("TypeId"), -1);
    title = readString(json, QLatin1String("Title"));
    location.fromJson(readObject(json, QLatin1String("Location")));
    serial = readString(json, QLatin1String("Serial"));
    active = readBool(json, QLatin1String("Active"));
    users.clear();
    const QJsonArray userArray = readArray(json, QLatin1String("Users"));
    for (const QJsonValue &element : userArray) {
        User user;
        user.fromJson(element.toObject());
        users.append(user);
    }
}

QJsonObject Point::toJson() const
{
    QJsonArray userArray;
    for (const User &user : users)
        userArray.append(user.toJson());
    return QJsonObject {
        { QLatin1String("Id"), id },
        { QLatin1String("TypeId"), typeId },
        { QLatin1String("Title"), title },
        { QLatin1String("Location"), location.toJson() },
        { QLatin1String("Serial"), serial },
        { QLatin1String("Active"), active },
        { QLatin1String("Users"), userArray },
    };
}

} // namespace Rest
