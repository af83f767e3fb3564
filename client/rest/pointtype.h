#ifndef CLIENT_REST_POINTTYPE_H
#define CLIENT_REST_POINTTYPE_H

#include "client/rest/ijsondeserialization.h"
#include "client/rest/ijsonserializaton.h"

#include <QString>
#include <QStringList>

namespace Rest {

// A point kind as the server defines it; id is the server's point type id,
// signatureTypes the server words of the authorization kinds it allows.
class PointType : public IJsonDeserialization, public IJsonSerializaton
{
public:
    void fromJson(const QJsonObject &json) override;
    QJsonObject toJson() const override;

    int id = -1;
    QString description;
    int maxUsersCount = 0;
    bool supportSerial = false;
    QStringList signatureTypes;
};

} // namespace Rest

#endif
