#include "client/rest/secretmasker.h"

#include <QUrl>

#include <algorithm>

namespace Rest {

namespace {

enum Escape {
    Minimal = 0,
    Slash = 1,
    NonAscii = 2,
    Markup = 4,
};

// The ways of writing a string in JSON that servers use.
const int JsonStyles[] = { Minimal, Slash, NonAscii, Slash | NonAscii | Markup };

QString unicodeEscape(QChar character)
{
    return QStringLiteral("\\u%1").arg(character.unicode(), 4, 16, QLatin1Char('0'));
}

QString escapedCharacter(QChar character, int escape)
{
    const char16_t code = character.unicode();
    switch (code) {
    case u'"':
        return QStringLiteral("\\\"");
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
        return escape & Markup ? unicodeEscape(character) : QString(character);
    default:
        break;
    }
    if (code < 0x20 || (code > 0x7e && (escape & NonAscii)))
        return unicodeEscape(character);
    return QString(character);
}

QString jsonEscaped(const QString &text, int escape)
{
    QString escaped;
    for (const QChar character : text)
        escaped += escapedCharacter(character, escape);
    return escaped;
}

// The secret, each JSON form of it, and each JSON form of those.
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
    forms.append(QString::fromLatin1(QUrl::toPercentEncoding(secret)));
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
        result.replace(form, QStringLiteral("***"), Qt::CaseInsensitive);
    return result;
}

int SecretMasker::longestForm() const
{
    return forms.isEmpty() ? 0 : forms.first().size();
}

} // namespace Rest
