#ifndef CLIENT_REST_PHONE_H
#define CLIENT_REST_PHONE_H

#include "client/rest/ijsondeserialization.h"
#include "client/rest/ijsonserializaton.h"

#include <QString>

namespace Rest {

// Where the server sent a one-time code.
class Phone : public IJsonDeserialization, public IJsonSerializaton
{
public:
    void fromJson(const QJsonObject &json) override;
    QJsonObject toJson() const override;

    QString phone;
};

} // namespace Rest

#endif
