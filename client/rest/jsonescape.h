#ifndef CLIENT_REST_JSONESCAPE_H
#define CLIENT_REST_JSONESCAPE_H

#include <QChar>
#include <QString>

namespace Rest {

// How the four hexadecimal digits of a JSON escape are written; writers differ.
enum class HexDigits { Lower, Upper };

// One UTF-16 unit as a JSON escape: "\u" and its four hexadecimal digits.
QString jsonUnicodeEscape(QChar character, HexDigits digits = HexDigits::Lower);

} // namespace Rest

#endif
