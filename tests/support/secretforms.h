#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QUrl>

// A text as it stands inside a JSON string.
inline QString jsonForm(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(2, array.size() - 4));
}

// A secret as it was sent, and as a server may write it back: inside a JSON
// string, once or twice escaped.
inline QStringList secretForms(const QString &secret)
{
    return { secret, jsonForm(secret), jsonForm(jsonForm(secret)) };
}

// The other encodings in which a careless server repeats a secret in its
// error text (the dealer server's "echoforms" fault): HTML-escaped, as
// numeric character references, form-encoded, Base64, as byte escapes,
// spaced out, and with all but ASCII letters and digits as JSON escapes.
inline QStringList echoedForms(const QString &secret)
{
    const QHash<QChar, QString> htmlEscapes { { '&', QStringLiteral("&amp;") },
        { '<', QStringLiteral("&lt;") }, { '>', QStringLiteral("&gt;") },
        { '"', QStringLiteral("&quot;") }, { '\'', QStringLiteral("&#x27;") } };
    QString html;
    QString references;
    QString spaced;
    QString unicodeEscaped;
    for (const QChar character : secret) {
        const ushort unit = character.unicode();
        html += htmlEscapes.value(character, QString(character));
        references += QStringLiteral("&#%1;").arg(unit);
        spaced += (spaced.isEmpty() ? QString() : QStringLiteral(" ")) + character;
        const bool plain = unit < 0x80 && character.isLetterOrNumber();
        unicodeEscaped += plain ? QString(character) : QString::asprintf("\\u%04X", unit);
    }
    QString bytes;
    for (const char byte : secret.toUtf8()) {
        const uchar value = uchar(byte);
        if (value == '\\')
            bytes += QStringLiteral("\\\\");
        else if (value >= 0x20 && value < 0x7f)
            bytes += QLatin1Char(byte);
        else
            bytes += QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    const QString formEncoded
        = QString::fromLatin1(QUrl::toPercentEncoding(secret, " ")).replace(' ', '+');
    const QString base64 = QString::fromLatin1(secret.toUtf8().toBase64());
    return { html, references, formEncoded, base64, bytes, spaced, unicodeEscaped };
}

// Every form above of each secret, each also as it stands in a JSON string.
inline QStringList allEchoedForms(const QStringList &secrets)
{
    QStringList forms;
    for (const QString &secret : secrets) {
        for (const QString &form : QStringList { secret } + echoedForms(secret))
            forms << secretForms(form);
    }
    forms.removeDuplicates();
    return forms;
}
