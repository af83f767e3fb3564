#ifndef CLIENT_REST_LOCALITY_H
#define CLIENT_REST_LOCALITY_H

#include "client/rest/ijsondeserialization.h"
#include "client/rest/ijsonserializaton.h"

#include <QString>

namespace Rest {

// A locality as the server's search returns it.
class Locality : public IJsonDeserialization, public IJsonSerializaton
{
public:
    void fromJson(const QJsonObject &json) override;
    QJsonObject toJson() const override;

    QString code;
    QString region;
    QString locality;
};

} // namespace Rest

#endif
