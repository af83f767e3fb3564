#include "client/servertext.h"

namespace ServerText {

QString readable(const QString &text)
{
    if (text.size() <= ReadableLength)
        return text;
    // A letter outside the basic plane is never cut in two.
    const int cut
        = text.at(ReadableLength - 1).isHighSurrogate() ? ReadableLength - 1 : ReadableLength;
    return text.left(cut) + QChar(0x2026);
}

} // namespace ServerText
