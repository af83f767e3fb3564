#pragma once

#include "stallwick/core/storage/proxysettings.h"

#include <QObject>

class QSettings;

// Interface language, HTTP proxy and server endpoints in the program's settings
// store. The store's file is kept owner-only; the proxy password is stored
// protected by a key file beside it.
class Settings : public QObject
{
    Q_OBJECT

public:
    Settings(QSettings *store, QObject *parent);

    QString language() const;
    void setLanguage(const QString &language);
    ProxySettings proxy() const;
    // False, with nothing written, when the password cannot be protected:
    // the settings saved before stay as they were.
    bool setProxy(const ProxySettings &proxySettings);

    // Where the program finds the dealer API and the update server; a local
    // dealer server can be used by changing them. Certificate errors are never
    // ignored: a server with its own certificate authority is trusted through
    // the PEM file of extra CA certificates.
    QString apiHost() const;
    void setApiHost(const QString &host);
    int apiPort() const;
    void setApiPort(int port);
    QString updateHost() const;
    void setUpdateHost(const QString &host);
    QString caCertificatesFile() const;
    void setCaCertificatesFile(const QString &path);

    // The profile file with the codes written onto every smart card: the path
    // set here, else "cardprofile.conf" beside the settings file.
    QString cardProfilePath() const;
    void setCardProfilePath(const QString &path);

    static QString defaultApiHost();
    static QString defaultUpdateHost();
    static int defaultApiPort();

    QString secretKeyFilePath() const;

signals:
    void languageSaved(QString language);
    void proxySaved(ProxySettings proxySettings);

private:
    void restrictStoreToOwner();
    bool protectPassword(const QString &password, QByteArray &protectedPassword) const;

    QSettings *store;
};
