/*
 * Builds the JSON escape of one UTF-16 unit, in either letter case.
 */
#include "client/rest/jsonescape.h"

namespace Rest {

QString jsonUnicodeEscape(QChar character, HexDigits digits)
{
    // The unit is padded to four hex digits, so U+0007 gives "0007".
    const QString hex = QStringLiteral("%1").arg(character.unicode(), 4, 16, QLatin1Char('0'));
    return QStringLiteral("\\u") + (digits == HexDigits::Upper ? hex.toUpper() : hex);
}

} // namespace Rest
