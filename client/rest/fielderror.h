#ifndef CLIENT_REST_FIELDERROR_H
#define CLIENT_REST_FIELDERROR_H

#include <QString>
#include <QStringList>

namespace Rest {

// The messages the server gave for one field of a refused request.
struct FieldError
{
    QString name;
    QStringList messages;
};

} // namespace Rest

#endif
