/*
 * Turns single members of a JSON object into typed values, and a whole object into compact JSON
 * bytes. A missing or mistyped member becomes an empty value, or the fallback for ints, which
 * readInt gets by passing the member to toWholeInt.
 */
#include "client/rest/jsonfields.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace Rest {

QString readString(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toString();
}

bool readBool(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toBool(false);
}

QJsonObject readObject(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toObject();
}

QJsonArray readArray(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toArray();
}

int readInt(const QJsonObject &object, QLatin1String key, int fallback)
{
    return toWholeInt(object.value(key), fallback);
}

int toWholeInt(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    const bool inRange
        = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
    // The range is checked before the cast, which is undefined for a double outside int, so
    // 2147483648.0 returns fallback.
    if (!inRange || std::trunc(number) != number)
        return fallback;
    return static_cast<int>(number);
}

QByteArray toCompactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Rest
