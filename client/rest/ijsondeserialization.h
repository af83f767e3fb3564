#ifndef CLIENT_REST_IJSONDESERIALIZATION_H
#define CLIENT_REST_IJSONDESERIALIZATION_H

#include <QJsonObject>

namespace Rest {

// An entity that can be read from a JSON object of the dealer API.
class IJsonDeserialization
{
public:
    // Overwrites every field from json; missing or mistyped members leave the
    // field's default.
    virtual void fromJson(const QJsonObject &json) = 0;

protected:
    ~IJsonDeserialization() = default;
};

} // namespace Rest

#endif
