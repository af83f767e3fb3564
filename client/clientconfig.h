#ifndef CLIENT_CLIENTCONFIG_H
#define CLIENT_CLIENTCONFIG_H

#include "client/client_export.h"

#include <QObject>
#include <QString>

// Where the dealer API lives: host, base path, scheme and port, and whether
// TLS errors are ignored. Starts empty, port 0, TLS errors not ignored.
class CLIENT_EXPORT ClientConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString urlScheme READ urlScheme WRITE setUrlScheme)
    Q_PROPERTY(QString hostName READ hostName WRITE setHostName)
    Q_PROPERTY(int port READ port WRITE setPort)
    Q_PROPERTY(QString baseUrlPath READ baseUrlPath WRITE setBaseUrlPath)
    Q_PROPERTY(bool ignoreSslErrors READ ignoreSslErrors WRITE setIgnoreSslErrors)

public:
    explicit ClientConfig(QObject *parent = nullptr);

    QString hostName() const;
    void setHostName(const QString &hostName);
    QString baseUrlPath() const;
    void setBaseUrlPath(const QString &baseUrlPath);
    QString urlScheme() const;
    void setUrlScheme(const QString &urlScheme);
    int port() const;
    void setPort(int port);
    bool ignoreSslErrors() const;
    void setIgnoreSslErrors(bool ignoreSslErrors);

private:
    QString m_hostName;
    QString m_baseUrlPath;
    QString m_urlScheme;
    int m_port = 0;
    bool m_ignoreSslErrors = false;
};

#endif
