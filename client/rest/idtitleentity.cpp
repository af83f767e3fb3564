/*
 * Reads and writes a catalogue entry's id and title under the JSON keys "Id" and "Title", using
 * the typed reads of jsonfields.
 */
#include "client/rest/idtitleentity.h"

#include "client/rest/jsonfields.h"

namespace Rest {

void IdTitleEntity::fromJson(const QJsonObject &json)
{
    id = readString(json, QLatin1String("Id"));
    title = readString(json, QLatin1String("Title"));
}

QJsonObject IdTitleEntity::toJson() const
{
    return QJsonObject {
        { QLatin1String("Id"), id },
        { QLatin1String("Title"), title },
    };
}

} // namespace Rest
