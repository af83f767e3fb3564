#ifndef CLIENT_REST_NULLITEM_H
#define CLIENT_REST_NULLITEM_H

#include "client/rest/ijsondeserialization.h"
#include "client/rest/ijsonserializaton.h"

namespace Rest {

// The value of a request whose answer body is not needed.
class NullItem : public IJsonDeserialization, public IJsonSerializaton
{
public:
    void fromJson(const QJsonObject &) override { }
    QJsonObject toJson() const override { return QJsonObject(); }
};

} // namespace Rest

#endif
