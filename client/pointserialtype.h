#ifndef CLIENT_POINTSERIALTYPE_H
#define CLIENT_POINTSERIALTYPE_H

#include "client/client_export.h"

#include <QMetaType>
#include <QString>

// The state of a point's link to its device.
enum class PointSerialType : int {
    Other = 1,
    Set = 2,
    Unset = 3,
    Ignored = 4,
};

// Trimmed and case-insensitive: "set", "unset", "ignored"; anything else,
// empty included, is Other.
CLIENT_EXPORT PointSerialType pointSerialTypeFromServerWord(const QString &word);

Q_DECLARE_METATYPE(PointSerialType)

#endif
