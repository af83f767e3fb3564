#pragma once

#include <QMetaType>
#include <QString>

// The HTTP proxy that every request of the program goes through when enabled.
struct ProxySettings
{
    bool useProxy = false;
    QString host;
    int port = 0;
    QString user;
    QString password;
};

Q_DECLARE_METATYPE(ProxySettings)
