#pragma once

#include "dealerserver.h"
#include "testhome.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// What a user road sent and left in the user's folder, read back independently of the program.
namespace UserRoadOutcome {

inline QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

inline QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    for (const QString &name : filesIn(folder))
        contents.insert(name, readFileBytes(folder + '/' + name));
    return contents;
}

// The modulus that openssl reads from each of a user's four key files (base followed by
// ".private.key", ".public.key", ".private.pem", ".public.pem"), in that order; an empty entry for
// a file it cannot read.
inline QList<QByteArray> keyFileModuli(const QString &base)
{
    const QList<QPair<QString, QStringList>> files {
        { ".private.key", { "-inform", "MSBLOB" } },
        { ".public.key", { "-pubin", "-inform", "MSBLOB" } },
        { ".private.pem", {} },
        { ".public.pem", { "-RSAPublicKey_in" } },
    };
    QList<QByteArray> moduli;
    for (const auto &file : files) {
        const PeerResult result = runPeer(QStringLiteral("openssl"),
            QStringList { "rsa", "-in", base + file.first, "-noout", "-modulus" } + file.second);
        moduli.append(result.exitCode == 0 ? result.output.trimmed() : QByteArray());
    }
    return moduli;
}

// Whether all four key files at base hold one and the same RSA key that openssl accepts.
inline bool keyFilesHoldOneKey(const QString &base)
{
    const QList<QByteArray> moduli = keyFileModuli(base);
    const PeerResult check = runPeer(QStringLiteral("openssl"),
        { "rsa", "-inform", "MSBLOB", "-in", base + ".private.key", "-check", "-noout" });
    return check.exitCode == 0 && moduli.first().startsWith("Modulus=")
        && moduli.count(moduli.first()) == moduli.size();
}

// The requests about users (a create, a key update) that the dealer server logged since mark.
inline QList<QJsonObject> userRequests(DealerServer &server, int mark)
{
    QList<QJsonObject> found;
    for (const QJsonObject &entry : server.requestsSince(mark)) {
        if (entry.value("path").toString().contains(QLatin1String("/Users")))
            found.append(entry);
    }
    return found;
}

// The public key that a create or a key update sent, as the dealer server logged the request.
inline QByteArray sentPublicKey(const QJsonObject &request)
{
    const QJsonObject body
        = QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
    const QJsonValue key = body.contains("Signature")
        ? body.value("Signature").toObject().value("PublicKey")
        : body.value("PublicKey");
    return QByteArray::fromBase64(key.toString().toLatin1());
}

} // namespace UserRoadOutcome
