#pragma once

#include "signinfixture.h"
#include "testhome.h"

#include <QJsonObject>
#include <QList>
#include <QSignalSpy>
#include <QStringList>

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
