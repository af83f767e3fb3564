#ifndef CLIENT_REST_USER_H
#define CLIENT_REST_USER_H

#include "client/rest/ijsondeserialization.h"
#include "client/rest/ijsonserializaton.h"

#include <QString>

namespace Rest {

// A user of a point; signatureType is the server's word for the kind.
class User : public IJsonDeserialization, public IJsonSerializaton
{
public:
    void fromJson(const QJsonObject &json) override;
    QJsonObject toJson() const override;

    QString login;
    QString name;
    bool active = false;
    QString signatureType;
};

} // namespace Rest

#endif
