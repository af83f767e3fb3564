#ifndef CLIENT_REST_SESSION_H
#define CLIENT_REST_SESSION_H

#include "client/rest/ijsondeserialization.h"
#include "client/rest/ijsonserializaton.h"

#include <QDateTime>
#include <QString>

namespace Rest {

// A signed-in session. The session key is a credential: toJson leaves it
// out, so no JSON made from a session can carry it into a log.
class Session : public IJsonDeserialization, public IJsonSerializaton
{
public:
    // "Create" and "Expire" are read up to their first "." as local times of
    // the form yyyy-MM-ddTHH:mm:ss; any other text gives an invalid time.
    void fromJson(const QJsonObject &json) override;
    QJsonObject toJson() const override;

    QString sessionKey;
    QDateTime create;
    QDateTime expire;
};

} // namespace Rest

#endif
