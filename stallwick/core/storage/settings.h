#pragma once

#include "stallwick/core/storage/proxysettings.h"

#include <QObject>

class QSettings;

// Interface language, HTTP proxy and server endpoints in the program's settings
// store. The store's file is kept owner-only; the proxy password is stored
// protected by a key file beside it. Every setter writes the file at once and
// whole (settingsfile.h); false, with the file as it was, when it could not.
// Every getter reads the file as it is then, also after another run of the
// program changed it.
class Settings : public QObject
{
    Q_OBJECT

public:
    enum class ProxySave {
        Saved,
        // The key file that protects the password cannot be written.
        KeyFileNotWritten,
        // The settings file cannot be written whole.
        FileNotWritten,
    };
    Q_ENUM(ProxySave)

    Settings(QSettings *store, QObject *parent);

    // The store's file.
    QString fileName() const;

    QString language() const;
    bool setLanguage(const QString &language);
    ProxySettings proxy() const;
    // Anything but Saved leaves the settings saved before as they were.
    ProxySave setProxy(const ProxySettings &proxySettings);

    // Where the program finds the dealer API and the update server; a local
    // dealer server can be used by changing them. Certificate errors are never
    // ignored: a server with its own certificate authority is trusted through
    // the PEM file of extra CA certificates.
    QString apiHost() const;
    bool setApiHost(const QString &host);
    int apiPort() const;
    bool setApiPort(int port);
    QString updateHost() const;
    bool setUpdateHost(const QString &host);
    QString caCertificatesFile() const;
    bool setCaCertificatesFile(const QString &path);

    // The profile file with the codes written onto every smart card: the path
    // set here, else "cardprofile.conf" beside the settings file.
    QString cardProfilePath() const;
    bool setCardProfilePath(const QString &path);

    static QString defaultApiHost();
    static QString defaultUpdateHost();
    static int defaultApiPort();

    QString secretKeyFilePath() const;

signals:
    void languageSaved(QString language);
    void proxySaved(ProxySettings proxySettings);

private:
    void restrictStoreToOwner();
    bool storeValue(const char *key, const QVariant &value);
    bool protectPassword(const QString &password, QByteArray &protectedPassword) const;

    QSettings *store;
};
