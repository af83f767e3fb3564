#include "stallwick/core/storage/settings.h"

#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/secretprotector.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
const char languageKey[] = "language";
const char useProxyKey[] = "proxy/useProxy";
const char proxyHostKey[] = "proxy/host";
const char proxyPortKey[] = "proxy/port";
const char proxyUserKey[] = "proxy/user";
const char proxyPasswordKey[] = "proxy/pwd";
const char apiHostKey[] = "server/apiHost";
const char apiPortKey[] = "server/apiPort";
const char updateHostKey[] = "server/updateHost";
const char caCertificatesKey[] = "server/caCertificates";
const char cardProfileKey[] = "smartcard/profile";
}

Settings::Settings(QSettings *store, QObject *parent) : QObject(parent), store(store)
{
    restrictStoreToOwner();
}

QString Settings::language() const
{
    return store->value(languageKey, QStringLiteral("en")).toString();
}

void Settings::setLanguage(const QString &language)
{
    store->setValue(languageKey, language);
}

ProxySettings Settings::proxy() const
{
    ProxySettings proxySettings;
    proxySettings.useProxy = store->value(useProxyKey, false).toBool();
    proxySettings.host = store->value(proxyHostKey).toString();
    proxySettings.port = store->value(proxyPortKey, 0).toInt();
    proxySettings.user = store->value(proxyUserKey).toString();
    const QByteArray protectedPassword = store->value(proxyPasswordKey).toByteArray();
    proxySettings.password = SecretProtector(secretKeyFilePath()).unprotect(protectedPassword);
    return proxySettings;
}

bool Settings::setProxy(const ProxySettings &proxySettings)
{
    QByteArray protectedPassword;
    if (!protectPassword(proxySettings.password, protectedPassword))
        return false;
    store->setValue(useProxyKey, proxySettings.useProxy);
    store->setValue(proxyHostKey, proxySettings.host);
    store->setValue(proxyPortKey, proxySettings.port);
    store->setValue(proxyUserKey, proxySettings.user);
    store->setValue(proxyPasswordKey, QString::fromLatin1(protectedPassword));
    emit proxySaved(proxySettings);
    return true;
}

// A stored password gives way only to what the operator meant: a password
// that cannot be protected (the key file cannot be written) fails the save,
// and an empty one keeps a stored value that cannot be read now, since a key
// file put right again brings that password back.
bool Settings::protectPassword(const QString &password, QByteArray &protectedPassword) const
{
    const SecretProtector protector(secretKeyFilePath());
    if (password.isEmpty()) {
        const QByteArray stored = store->value(proxyPasswordKey).toByteArray();
        protectedPassword = protector.unprotect(stored).isEmpty() ? stored : QByteArray();
        return true;
    }
    protectedPassword = protector.protect(password);
    return !protectedPassword.isEmpty();
}

QString Settings::apiHost() const
{
    return store->value(apiHostKey, defaultApiHost()).toString();
}

void Settings::setApiHost(const QString &host)
{
    store->setValue(apiHostKey, host);
}

int Settings::apiPort() const
{
    bool ok = false;
    const int port = store->value(apiPortKey).toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : defaultApiPort();
}

void Settings::setApiPort(int port)
{
    store->setValue(apiPortKey, port);
}

QString Settings::updateHost() const
{
    return store->value(updateHostKey, defaultUpdateHost()).toString();
}

void Settings::setUpdateHost(const QString &host)
{
    store->setValue(updateHostKey, host);
}

QString Settings::caCertificatesFile() const
{
    return store->value(caCertificatesKey).toString();
}

void Settings::setCaCertificatesFile(const QString &path)
{
    store->setValue(caCertificatesKey, path);
}

QString Settings::cardProfilePath() const
{
    const QString path = store->value(cardProfileKey).toString();
    if (!path.isEmpty())
        return path;
    return QFileInfo(store->fileName()).absolutePath() + QStringLiteral("/cardprofile.conf");
}

void Settings::setCardProfilePath(const QString &path)
{
    store->setValue(cardProfileKey, path);
}

QString Settings::defaultApiHost()
{
    return QStringLiteral("agent.korvane.net");
}

QString Settings::defaultUpdateHost()
{
    return QStringLiteral("update.korvane.net");
}

int Settings::defaultApiPort()
{
    return 443;
}

// The key file lies beside the settings file and shares its base name.
QString Settings::secretKeyFilePath() const
{
    const QFileInfo storeFile(store->fileName());
    return storeFile.absolutePath() + QLatin1Char('/') + storeFile.completeBaseName()
        + QStringLiteral(".key");
}

// The store holds the protected proxy password and the remembered sign-ins:
// its file is created owner-only before the first write, and the store keeps
// that mode when it rewrites the file.
void Settings::restrictStoreToOwner()
{
    const QString path = store->fileName();
    if (QFile::exists(path)) {
        restrictToOwner(path);
        return;
    }
    QFile file(path);
    if (makeOwnerOnlyPath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
