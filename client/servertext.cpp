#include "client/servertext.h"

namespace ServerText {

QString readable(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    // A letter outside the basic plane is never cut in two.
    const int cut = length > 0 && text.at(length - 1).isHighSurrogate() ? length - 1 : length;
    return text.left(cut) + QChar(0x2026);
}

} // namespace ServerText
