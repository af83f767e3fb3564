/*
 * Declares the signed-in dealer's title, agent name and PIN flag, with JSON reading and writing
 * through the two serialization interfaces.
 */
#ifndef CLIENT_REST_DEALERINFO_H
#define CLIENT_REST_DEALERINFO_H

#include "client/rest/ijsondeserialization.h"
#include "client/rest/ijsonserializaton.h"

#include <QString>

namespace Rest {

// The signed-in dealer's own data.
class DealerInfo : public IJsonDeserialization, public IJsonSerializaton
{
public:
    void fromJson(const QJsonObject &json) override;
    QJsonObject toJson() const override;

    QString title;
    QString agentName;
    bool isPinVerification = false;
};

} // namespace Rest

#endif
