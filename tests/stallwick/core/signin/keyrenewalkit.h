#pragma once

#include "signinfixture.h"
#include "testhome.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <utility>

// The seeded operator whose key a renewal replaces, and what the renewal sent and wrote, read back
// independently of the program.
namespace KeyRenewalKit {

// The seeded operator's key pair as the dealer server knows it: the private and the public key
// BLOB.
inline std::pair<QByteArray, QByteArray> seededKeyPair()
{
    const QString privatePath = DealerServer::operatorKeyPath();
    const QString publicPath = QString(privatePath).replace(
        QStringLiteral(".private.key"), QStringLiteral(".public.key"));
    return { readFileBytes(privatePath), readFileBytes(publicPath) };
}

// The seeded operator, remembered with its private key at path.
inline Account seededAccount(const QString &privateKeyPath)
{
    Account oper1;
    oper1.setNumber(QString::fromLatin1(DealerServer::NorthIden));
    oper1.setLogin(QStringLiteral("oper1"));
    oper1.setKeyPath(privateKeyPath);
    oper1.setVerificationType(Account::Key);
    return oper1;
}

// A request of the signed-in client; whether the server verified its signature.
inline bool nextRequestIsSigned(SignInStandIn &core, DealerServer &server, int wait)
{
    const int mark = server.requestMark();
    QSignalSpy probed(&core.client, &RestClient::testAddressSupportFinished);
    core.client.startTestAddressSupport();
    return probed.wait(wait)
        && server.requestsSince(mark).value(0).value("signature").toString() == QLatin1String("ok");
}

// One request to the dealer server by a plain network manager; the status, or 0 without an
// answer within the wait, and the body in *body when given.
inline int plainRequest(QNetworkAccessManager &manager, const QNetworkRequest &request,
    const QByteArray &method, const QByteArray &content, QByteArray *body = nullptr)
{
    QNetworkReply *reply = manager.sendCustomRequest(request, method, content);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->isFinished()
        ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
        : 0;
    if (body)
        *body = reply->readAll();
    reply->abort();
    reply->deleteLater();
    return status;
}

// Whether the dealer server accepts a read of the seeded operator signed with the private key
// of the key BLOB file at path: signed by openssl and sent by a plain network manager, apart
// from the program and its libraries.
inline bool serverAcceptsKeyFile(const DealerServer &server, const QString &path)
{
    QTemporaryDir work;
    const QString pem = work.filePath(QStringLiteral("key.pem"));
    if (runPeer(QStringLiteral("openssl"), { "rsa", "-inform", "MSBLOB", "-in", path, "-out", pem })
            .exitCode
        != 0)
        return false;
    const QString api = QStringLiteral("https://127.0.0.1:%1/api/v2/").arg(server.port());
    QNetworkAccessManager manager;
    QNetworkRequest signIn(QUrl(api + QStringLiteral("session")));
    signIn.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QByteArray answer;
    const QJsonObject credentials { { "Iden", QString::fromLatin1(DealerServer::NorthIden) },
        { "Login", "oper1" }, { "Password", "demo-oper1" } };
    if (plainRequest(manager, signIn, "POST",
            QJsonDocument(credentials).toJson(QJsonDocument::Compact), &answer)
        != 200)
        return false;
    const QByteArray session
        = QJsonDocument::fromJson(answer).object().value("SessionKey").toString().toUtf8();
    PeerResult signature
        = runPeer(QStringLiteral("openssl"), { "dgst", "-md5", "-sign", pem }, "api/v2/me");
    if (signature.exitCode != 0 || signature.output.isEmpty())
        return false;
    std::reverse(signature.output.begin(), signature.output.end());
    QNetworkRequest me(QUrl(api + QStringLiteral("Me")));
    me.setRawHeader(
        "Authorization", "Korvane " + session + ", signature=" + signature.output.toBase64());
    return plainRequest(manager, me, "GET", QByteArray()) == 200;
}

// The key uploads among the dealer server's logged requests.
inline QList<QJsonObject> keyUploads(const QList<QJsonObject> &entries)
{
    QList<QJsonObject> found;
    for (const QJsonObject &entry : entries) {
        if (entry.value("method").toString() == QLatin1String("PUT")
            && entry.value("path").toString().endsWith(
                QLatin1String("me/publickey"), Qt::CaseInsensitive))
            found.append(entry);
    }
    return found;
}

// The key bytes of an upload.
inline QByteArray uploadedKey(const QJsonObject &upload)
{
    return QByteArray::fromBase64(upload.value("bodyBase64").toString().toLatin1());
}

// The modulus that openssl reads from a key BLOB file; empty when it reads none.
inline QByteArray opensslModulus(const QString &path, bool isPublic)
{
    QStringList arguments { "rsa", "-inform", "MSBLOB", "-in", path, "-noout", "-modulus" };
    if (isPublic)
        arguments.append("-pubin");
    const PeerResult result = runPeer(QStringLiteral("openssl"), arguments);
    return result.exitCode == 0 ? result.output.trimmed() : QByteArray();
}

} // namespace KeyRenewalKit
