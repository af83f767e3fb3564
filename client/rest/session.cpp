/*
 * Reads a session from the server's JSON and writes its two times back, using one date format in
 * both directions.
 */
#include "client/rest/session.h"

#include "client/rest/jsonfields.h"

namespace Rest {

namespace {

const QString dateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QDateTime readDateTime(const QJsonObject &json, QLatin1String key)
{
    const QString text = readString(json, key);
    // Drops the fraction of a second. Text with no "." has indexOf -1, and left(-1) keeps the
    // whole text.
    const QString wholeSeconds = text.left(text.indexOf(QLatin1Char('.')));
    return QDateTime::fromString(wholeSeconds, dateTimeFormat);
}

QString writeDateTime(const QDateTime &dateTime)
{
    // An invalid time, including one read from bad text, is written as an empty string.
    return dateTime.isValid() ? dateTime.toString(dateTimeFormat) : QString();
}

} // namespace

void Session::fromJson(const QJsonObject &json)
{
    sessionKey = readString(json, QLatin1String("SessionKey"));
    create = readDateTime(json, QLatin1String("Create"));
    expire = readDateTime(json, QLatin1String("Expire"));
}

QJsonObject Session::toJson() const
{
    return QJsonObject {
        { QLatin1String("Create"), writeDateTime(create) },
        { QLatin1String("Expire"), writeDateTime(expire) },
    };
}

} // namespace Rest
