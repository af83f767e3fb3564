#ifndef CLIENT_REST_IDTITLEENTITY_H
#define CLIENT_REST_IDTITLEENTITY_H

#include "client/rest/ijsondeserialization.h"
#include "client/rest/ijsonserializaton.h"

#include <QString>

namespace Rest {

// A server catalogue entry made of a text id and its title.
class IdTitleEntity : public IJsonDeserialization, public IJsonSerializaton
{
public:
    // A numeric "Id" reads as an empty id: catalogue ids are texts.
    void fromJson(const QJsonObject &json) override;
    QJsonObject toJson() const override;

    QString id;
    QString title;
};

} // namespace Rest

#endif
