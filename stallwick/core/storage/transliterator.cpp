#include "stallwick/core/storage/transliterator.h"

#include <utility>

namespace {

// Upper-case letters and their Latin text; the lower-case table is the same in
// lower case.
const std::pair<const char16_t *, const char *> letters[] = {
    { u"А", "A" },
    { u"Б", "B" },
    { u"В", "V" },
    { u"Г", "G" },
    { u"Д", "D" },
    { u"Е", "E" },
    { u"Ё", "E" },
    { u"Ж", "Zh" },
    { u"З", "Z" },
    { u"И", "I" },
    { u"Й", "Y" },
    { u"К", "K" },
    { u"Л", "L" },
    { u"М", "M" },
    { u"Н", "N" },
    { u"О", "O" },
    { u"П", "P" },
    { u"Р", "R" },
    { u"С", "S" },
    { u"Т", "T" },
    { u"У", "U" },
    { u"Ф", "F" },
    { u"Х", "H" },
    { u"Ц", "Ts" },
    { u"Ч", "Ch" },
    { u"Ш", "Sh" },
    { u"Щ", "Sch" },
    { u"Ъ", "" },
    { u"Ы", "Y" },
    { u"Ь", "" },
    { u"Э", "E" },
    { u"Ю", "Yu" },
    { u"Я", "Ya" },
};

}

Transliterator::Transliterator()
{
    for (const auto &letter : letters) {
        const QString upper = QString::fromUtf16(letter.first);
        const QString latin = QString::fromLatin1(letter.second);
        upperCaseMap.insert(upper, latin);
        lowerCaseMap.insert(upper.toLower(), latin.toLower());
    }
}

// A capital letter followed by another capital is written all in capitals
// (ЖУК gives ZHUK), otherwise only its first Latin letter is (Жук gives Zhuk).
QString Transliterator::transliterate(const QString &text) const
{
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        const QString letter = text.mid(i, 1);
        if (lowerCaseMap.contains(letter)) {
            result += lowerCaseMap.value(letter);
        } else if (upperCaseMap.contains(letter)) {
            const bool nextIsCapital
                = i + 1 < text.size() && upperCaseMap.contains(text.mid(i + 1, 1));
            const QString latin = upperCaseMap.value(letter);
            result += nextIsCapital ? latin.toUpper() : latin;
        } else {
            result += letter;
        }
    }
    return result;
}
