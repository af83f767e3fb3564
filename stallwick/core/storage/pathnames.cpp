#include "stallwick/core/storage/pathnames.h"

#include "stallwick/core/storage/transliterator.h"
#include "stallwick/core/storage/userconfig.h"

#include <QTextCodec>
#include <QVector>

namespace {

const QChar replacement = QLatin1Char('_');

// "settings.ini" names the user's key files in its code page: a character
// that the code page lacks would name a file that does not exist. Control
// characters (C0, DEL, C1) survive the code page's round trip, but the INI
// writer escapes them and a file name on the point's system cannot hold them.
QString keepCodePageCharacters(const QString &text)
{
    static const QTextCodec *const codec = QTextCodec::codecForName(UserConfigCodec);
    QString kept;
    for (const uint codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        const bool encodable = QChar::category(codePoint) != QChar::Other_Control
            && codec->toUnicode(codec->fromUnicode(character)) == character;
        kept += encodable ? character : QString(replacement);
    }
    return kept;
}

}

QString cleanName(const QString &name)
{
    QString forbidden = QStringLiteral("\\ / : * ? \" < > | '");
    forbidden.remove(QLatin1Char(' '));
    forbidden.append(QLatin1Char(' '));

    QString cleaned = name;
    for (const QChar character : forbidden)
        cleaned.replace(character, replacement);
    return keepCodePageCharacters(Transliterator().transliterate(cleaned));
}

QString withoutControlCharacters(const QString &text)
{
    QString plain = text;
    for (QChar &character : plain) {
        if (character.category() == QChar::Other_Control)
            character = replacement;
    }
    return plain;
}

QString pathSafeLogin(const QString &login)
{
    QString safe = withoutControlCharacters(login);
    for (QChar &character : safe) {
        if (character == QLatin1Char('/') || character == QLatin1Char('\\'))
            character = replacement;
    }
    return safe;
}
