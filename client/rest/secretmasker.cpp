#include "client/rest/secretmasker.h"

#include "client/rest/jsonescape.h"

#include <QUrl>

#include <algorithm>

namespace Rest {

namespace {

enum Escape {
    Minimal = 0,
    Slash = 1,
    NonAscii = 2,
    // The quote and the characters of markup as escapes, as writers meant for web pages do.
    Markup = 4,
    UpperHex = 8,
};

// The ways of writing a string in JSON that servers use.
const int JsonStyles[] = { Minimal, Slash, NonAscii, NonAscii | UpperHex, Slash | NonAscii | Markup,
    Slash | NonAscii | Markup | UpperHex };

QString unicodeEscape(QChar character, int escape)
{
    return jsonUnicodeEscape(character, escape & UpperHex ? HexDigits::Upper : HexDigits::Lower);
}

QString escapedCharacter(QChar character, int escape)
{
    const char16_t code = character.unicode();
    switch (code) {
    case u'"':
        return escape & Markup ? unicodeEscape(character, escape) : QStringLiteral("\\\"");
    case u'\\':
        return QStringLiteral("\\\\");
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\t':
        return QStringLiteral("\\t");
    case u'/':
        return escape & Slash ? QStringLiteral("\\/") : QString(character);
    case u'<':
    case u'>':
    case u'&':
    case u'\'':
    case u'+':
        return escape & Markup ? unicodeEscape(character, escape) : QString(character);
    default:
        break;
    }
    if (code < 0x20 || (code > 0x7e && (escape & NonAscii)))
        return unicodeEscape(character, escape);
    return QString(character);
}

QString jsonEscaped(const QString &text, int escape)
{
    QString escaped;
    for (const QChar character : text)
        escaped += escapedCharacter(character, escape);
    return escaped;
}

// The percent-escapes of an encoded text with their hexadecimal digits in lower case.
QString lowerCaseEscapes(const QString &encoded)
{
    QString lowered = encoded;
    for (int at = lowered.indexOf(QLatin1Char('%')); at >= 0 && at + 2 < lowered.size();
         at = lowered.indexOf(QLatin1Char('%'), at + 3))
        lowered.replace(at + 1, 2, lowered.mid(at + 1, 2).toLower());
    return lowered;
}

// The secret, each JSON form of it, each JSON form of those, and its percent-encoded forms.
QStringList formsOf(const QString &secret)
{
    QStringList forms { secret };
    QStringList round { secret };
    for (int depth = 0; depth < 2; ++depth) {
        QStringList next;
        for (const QString &form : qAsConst(round)) {
            for (const int escape : JsonStyles)
                next.append(jsonEscaped(form, escape));
        }
        forms += next;
        round = next;
    }
    const QString percentEncoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    forms << percentEncoded << lowerCaseEscapes(percentEncoded);
    return forms;
}

} // namespace

SecretMasker::SecretMasker(const QStringList &secrets)
{
    for (const QString &secret : secrets) {
        if (!secret.isEmpty())
            forms += formsOf(secret);
    }
    forms.removeDuplicates();
    std::sort(forms.begin(), forms.end(),
        [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

QString SecretMasker::masked(const QString &text) const
{
    QString result = text;
    for (const QString &form : forms)
        result.replace(form, QStringLiteral("***"), Qt::CaseSensitive);
    return result;
}

int SecretMasker::longestForm() const
{
    return forms.isEmpty() ? 0 : forms.first().size();
}

} // namespace Rest
