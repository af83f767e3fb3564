/*
 * Maps a server's word for a point's device link to PointSerialType.
 */
#include "client/pointserialtype.h"

PointSerialType pointSerialTypeFromServerWord(const QString &word)
{
    // Normalising first makes " SET " match Set.
    const QString normalized = word.trimmed().toLower();
    if (normalized == QLatin1String("set"))
        return PointSerialType::Set;
    if (normalized == QLatin1String("unset"))
        return PointSerialType::Unset;
    if (normalized == QLatin1String("ignored"))
        return PointSerialType::Ignored;
    return PointSerialType::Other;
}
