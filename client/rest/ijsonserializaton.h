#ifndef CLIENT_REST_IJSONSERIALIZATON_H
#define CLIENT_REST_IJSONSERIALIZATON_H

#include <QJsonObject>

namespace Rest {

// An entity that can be written back as a JSON object of the dealer API.
class IJsonSerializaton
{
public:
    virtual QJsonObject toJson() const = 0;

protected:
    ~IJsonSerializaton() = default;
};

} // namespace Rest

#endif
