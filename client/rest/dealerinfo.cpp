/*
 * Reads and writes the dealer's data as a JSON object with the keys Title, AgentName and
 * IsPinVerification. Both directions use the same keys, so toJson output reads back through
 * fromJson.
 */
#include "client/rest/dealerinfo.h"

#include "client/rest/jsonfields.h"

namespace Rest {

void DealerInfo::fromJson(const QJsonObject &json)
{
    title = readString(json, QLatin1String("Title"));
    agentName = readString(json, QLatin1String("AgentName"));
    isPinVerification = readBool(json, QLatin1String("IsPinVerification"));
}

QJsonObject DealerInfo::toJson() const
{
    return QJsonObject {
        { QLatin1String("Title"), title },
        { QLatin1String("AgentName"), agentName },
        { QLatin1String("IsPinVerification"), isPinVerification },
    };
}

} // namespace Rest
