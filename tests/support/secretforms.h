#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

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
