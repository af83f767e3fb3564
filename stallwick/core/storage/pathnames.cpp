#include "stallwick/core/storage/pathnames.h"

#include "stallwick/core/storage/transliterator.h"

namespace {
const QChar replacement = QLatin1Char('_');
}

QString cleanName(const QString &name)
{
    QString forbidden = QStringLiteral("\\ / : * ? \" < > | '");
    forbidden.remove(QLatin1Char(' '));
    forbidden.append(QLatin1Char(' '));

    QString cleaned = name;
    for (const QChar character : forbidden)
        cleaned.replace(character, replacement);
    return Transliterator().transliterate(cleaned);
}

QString pathSafeLogin(const QString &login)
{
    QString safe = login;
    for (QChar &character : safe) {
        if (character == QLatin1Char('/') || character == QLatin1Char('\\')
            || character.category() == QChar::Other_Control)
            character = replacement;
    }
    return safe;
}
