#ifndef CLIENT_REST_JSONFIELDS_H
#define CLIENT_REST_JSONFIELDS_H

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>

namespace Rest {

// Typed reads of one member of a JSON object. A member that is missing or of
// another kind gives the type's empty value, or fallback for ints.
QString readString(const QJsonObject &object, QLatin1String key);
bool readBool(const QJsonObject &object, QLatin1String key);
QJsonObject readObject(const QJsonObject &object, QLatin1String key);
QJsonArray readArray(const QJsonObject &object, QLatin1String key);
// Only a whole number within the range of int is taken: 3.0 reads as 3,
// 3.5 and 1e12 give fallback.
int readInt(const QJsonObject &object, QLatin1String key, int fallback);
int toWholeInt(const QJsonValue &value, int fallback);

// One line, no blanks, members in ascending key order: the form in which
// request bodies are sent and signed.
QByteArray toCompactJson(const QJsonObject &object);

} // namespace Rest

#endif
