/*
 * Maps each setting to a key of the QSettings store and reads it through currentStore, with a
 * default where the key is missing. Setters write through updateSettingsStore, and storeValue
 * skips writes of values that are already stored. The proxy password goes through SecretProtector,
 * whose key file path is derived from the store's file name. The constructor restricts the store's
 * file before any setter can write to it.
 */
#include "stallwick/core/storage/settings.h"

#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/secretprotector.h"
#include "stallwick/core/storage/settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
// The key names of the store; a slash puts a key into a group of the store.
const char languageKey[] = "language";
const char useProxyKey[] = "proxy/useProxy";
const char proxyHostKey[] = "proxy/host";
const char proxyPortKey[] = "proxy/port";
const char proxyUserKey[] = "proxy/user";
// This key holds the Base64 text from SecretProtector, never the password itself.
const char proxyPasswordKey[] = "proxy/pwd";
const char apiHostKey[] = "server/apiHost";
const char apiPortKey[] = "server/apiPort";
const char updateHostKey[] = "server/updateHost";
const char caCertificatesKey[] = "server/caCertificates";
const char cardProfileKey[] = "smartcard/profile";
}

// The store's file is made owner-only here, so that it is restricted before the first setter
// writes to it.
Settings::Settings(QSettings *store, QObject *parent) : QObject(parent), store(store)
{
    restrictStoreToOwner();
}

QString Settings::fileName() const
{
    return store->fileName();
}

QString Settings::language() const
{
    // "en" is the language when the store has none.
    return currentStore(*store).value(languageKey, QStringLiteral("en")).toString();
}

bool Settings::setLanguage(const QString &language)
{
    return storeValue(languageKey, language);
}

ProxySettings Settings::proxy() const
{
    const QSettings &current = currentStore(*store);
    ProxySettings proxySettings;
    proxySettings.useProxy = current.value(useProxyKey, false).toBool();
    proxySettings.host = current.value(proxyHostKey).toString();
    proxySettings.port = current.value(proxyPortKey, 0).toInt();
    proxySettings.user = current.value(proxyUserKey).toString();
    const QByteArray protectedPassword = current.value(proxyPasswordKey).toByteArray();
    // A password that cannot be decrypted comes back empty, and the other proxy fields are still
    // filled in.
    proxySettings.password = SecretProtector(secretKeyFilePath()).unprotect(protectedPassword);
    return proxySettings;
}

Settings::ProxySave Settings::setProxy(const ProxySettings &proxySettings)
{
    // The password is protected before anything is written, so a key file that cannot be written
    // leaves the store untouched.
    QByteArray protectedPassword;
    if (!protectPassword(proxySettings.password, protectedPassword))
        return ProxySave::KeyFileNotWritten;
    // All five proxy keys go in one update, so a failed write changes none of them.
    const bool saved = updateSettingsStore(*store, [&](QSettings &file) {
        file.setValue(useProxyKey, proxySettings.useProxy);
        file.setValue(proxyHostKey, proxySettings.host);
        file.setValue(proxyPortKey, proxySettings.port);
        file.setValue(proxyUserKey, proxySettings.user);
        // Base64 text is plain ASCII, so Latin-1 keeps it unchanged, and proxy() reads it back as
        // bytes.
        file.setValue(proxyPasswordKey, QString::fromLatin1(protectedPassword));
    });
    if (!saved)
        return ProxySave::FileNotWritten;
    // The signal is sent only after the file was written.
    emit proxySaved(proxySettings);
    return ProxySave::Saved;
}

// A stored password gives way only to what the operator meant: a password
// that cannot be protected (the key file cannot be written) fails the save,
// and an empty one keeps a stored value that cannot be read now, since a key
// file put right again brings that password back.
bool Settings::protectPassword(const QString &password, QByteArray &protectedPassword) const
{
    const SecretProtector protector(secretKeyFilePath());
    if (password.isEmpty()) {
        const QByteArray stored = currentStore(*store).value(proxyPasswordKey).toByteArray();
        // If the stored value still decrypts, the empty password clears it. If it cannot be
        // decrypted now, it is kept as it stands.
        protectedPassword = protector.unprotect(stored).isEmpty() ? stored : QByteArray();
        return true;
    }
    protectedPassword = protector.protect(password);
    return !protectedPassword.isEmpty();
}

QString Settings::apiHost() const
{
    return currentStore(*store).value(apiHostKey, defaultApiHost()).toString();
}

bool Settings::setApiHost(const QString &host)
{
    return storeValue(apiHostKey, host);
}

int Settings::apiPort() const
{
    bool ok = false;
    const int port = currentStore(*store).value(apiPortKey).toInt(&ok);
    // A missing, non-numeric or out-of-range port falls back to 443; for example, a stored 0 or
    // 70000 gives 443.
    return ok && port > 0 && port <= 65535 ? port : defaultApiPort();
}

bool Settings::setApiPort(int port)
{
    return storeValue(apiPortKey, port);
}

QString Settings::updateHost() const
{
    return currentStore(*store).value(updateHostKey, defaultUpdateHost()).toString();
}

bool Settings::setUpdateHost(const QString &host)
{
    return storeValue(updateHostKey, host);
}

QString Settings::caCertificatesFile() const
{
    return currentStore(*store).value(caCertificatesKey).toString();
}

bool Settings::setCaCertificatesFile(const QString &path)
{
    return storeValue(caCertificatesKey, path);
}

QString Settings::cardProfilePath() const
{
    const QString path = currentStore(*store).value(cardProfileKey).toString();
    if (!path.isEmpty())
        return path;
    // Example: a store file "/home/u/.config/Fenwary/Fenwary Stallwick.conf" gives
    // "/home/u/.config/Fenwary/cardprofile.conf".
    return QFileInfo(store->fileName()).absolutePath() + QStringLiteral("/cardprofile.conf");
}

bool Settings::setCardProfilePath(const QString &path)
{
    return storeValue(cardProfileKey, path);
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
    // Example: "/cfg/Fenwary Stallwick.conf" gives "/cfg/Fenwary Stallwick.key", and
    // completeBaseName keeps every dot but the last, so "a.b.conf" gives "a.b.key".
    return storeFile.absolutePath() + QLatin1Char('/') + storeFile.completeBaseName()
        + QStringLiteral(".key");
}

// A value the file holds already is not written again: every start stores
// the language it has just read.
bool Settings::storeValue(const char *key, const QVariant &value)
{
    const QString name = QLatin1String(key);
    const QSettings &current = currentStore(*store);
    // A key that is missing is always written, even when the value equals the getter's default.
    if (current.contains(name) && current.value(name) == value)
        return true;
    return updateSettingsStore(
        *store, [&name, &value](QSettings &file) { file.setValue(name, value); });
}

// The store holds the protected proxy password and the remembered sign-ins:
// its file is created owner-only before the first write, and every write
// keeps it so.
void Settings::restrictStoreToOwner()
{
    const QString path = store->fileName();
    if (QFile::exists(path)) {
        restrictToOwner(path);
        return;
    }
    // Creating the file empty before QSettings first writes lets its permissions be set first.
    // When the folder or the file cannot be made, nothing is reported and the store is left as it
    // is.
    QFile file(path);
    if (makeOwnerOnlyPath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
