#pragma once

#include <QByteArray>
#include <QString>

// The socket to the vpcd reader driver of pcscd: every message either way is
// a two-byte big-endian length followed by that many bytes.
class VpcdLink
{
public:
    VpcdLink() = default;
    ~VpcdLink();
    VpcdLink(const VpcdLink &) = delete;
    VpcdLink &operator=(const VpcdLink &) = delete;

    // Keeps trying until the driver listens or the time is up.
    bool connectTo(const QString &host, quint16 port, int timeoutMs, QString &error);
    bool receive(QByteArray &message);
    bool send(const QByteArray &message);
    void close();

private:
    bool readExactly(char *data, int size);

    int m_socket = -1;
};
