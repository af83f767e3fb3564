#include "client/rest/phone.h"

#include "client/rest/jsonfields.h"

namespace Rest {

void Phone::fromJson(const QJsonObject &json)
{
    phone = readString(json, QLatin1String("Phone"));
}

QJsonObject Phone::toJson() const
{
    return QJsonObject { { QLatin1String("Phone"), phone } };
}

} // namespace Rest
