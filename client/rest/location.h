#ifndef CLIENT_REST_LOCATION_H
#define CLIENT_REST_LOCATION_H

#include "client/rest/ijsondeserialization.h"
#include "client/rest/ijsonserializaton.h"
#include "client/rest/locality.h"

#include <QString>

namespace Rest {

// A point's address; typeId is a location type id.
class Location : public IJsonDeserialization, public IJsonSerializaton
{
public:
    void fromJson(const QJsonObject &json) override;
    QJsonObject toJson() const override;

    QString typeId;
    Locality locality;
    QString street;
    QString house;
};

} // namespace Rest

#endif
