#include "tools/acos3sim/vpcdlink.h"

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

VpcdLink::~VpcdLink()
{
    close();
}

bool VpcdLink::connectTo(const QString &host, quint16 port, int timeoutMs, QString &error)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1) {
        error = QStringLiteral("not an IPv4 address: %1").arg(host);
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_socket < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0)
            break;
        error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
    // Each command is one small message that waits for its answer.
    const int on = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return true;
}

bool VpcdLink::readExactly(char *data, int size)
{
    while (size > 0) {
        // The driver writes a message's length and its bytes separately; an
        // at once acknowledgement keeps its second write from waiting for our
        // delayed one.
        const int on = 1;
        setsockopt(m_socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof(on));
        const ssize_t got = ::recv(m_socket, data, size_t(size), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= int(got);
    }
    return true;
}

bool VpcdLink::receive(QByteArray &message)
{
    unsigned char header[2];
    if (m_socket < 0 || !readExactly(reinterpret_cast<char *>(header), 2))
        return false;
    message.resize((header[0] << 8) | header[1]);
    return readExactly(message.data(), message.size());
}

bool VpcdLink::send(const QByteArray &message)
{
    if (m_socket < 0 || message.size() > 0xFFFF)
        return false;
    QByteArray bytes;
    bytes += char((message.size() >> 8) & 0xFF);
    bytes += char(message.size() & 0xFF);
    bytes += message;
    const char *data = bytes.constData();
    int left = bytes.size();
    while (left > 0) {
        const ssize_t sent = ::send(m_socket, data, size_t(left), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        left -= int(sent);
    }
    return true;
}

void VpcdLink::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}
