/*
 * Implements ClientConfig's getters and setters. Each setter stores its value as given, with no
 * check, so an empty host or port 0 stays until replaced.
 */
#include "client/clientconfig.h"

ClientConfig::ClientConfig(QObject *parent) : QObject(parent) { }

QString ClientConfig::hostName() const
{
    return m_hostName;
}

void ClientConfig::setHostName(const QString &hostName)
{
    m_hostName = hostName;
}

QString ClientConfig::baseUrlPath() const
{
    return m_baseUrlPath;
}

void ClientConfig::setBaseUrlPath(const QString &baseUrlPath)
{
    m_baseUrlPath = baseUrlPath;
}

QString ClientConfig::urlScheme() const
{
    return m_urlScheme;
}

void ClientConfig::setUrlScheme(const QString &urlScheme)
{
    m_urlScheme = urlScheme;
}

int ClientConfig::port() const
{
    return m_port;
}

// Accepts any int, including negative values or values above 65535; there is no range check.
void ClientConfig::setPort(int port)
{
    m_port = port;
}

bool ClientConfig::ignoreSslErrors() const
{
    return m_ignoreSslErrors;
}

void ClientConfig::setIgnoreSslErrors(bool ignoreSslErrors)
{
    m_ignoreSslErrors = ignoreSslErrors;
}
