#include "stallwick/core/storage/wholeappend.h"

#include <cerrno>
#include <cstring>

#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int lockAttempts = 1000;
constexpr useconds_t lockPause = 1000;

} // namespace

namespace WholeAppend {

QString systemError(int number)
{
    const char *text = ::strerrordesc_np(number);
    const char *name = ::strerrorname_np(number);
    if (!text || !name)
        return QStringLiteral("system error %1").arg(number);
    return QStringLiteral("%1 (%2)").arg(QLatin1String(text), QLatin1String(name));
}

// Polled rather than waited for, so that a program that keeps the lock never
// holds this one up for more than a second.
bool lock(int fd, QString &error)
{
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = systemError(errno);
            return false;
        }
        ::usleep(lockPause);
    }
    error = QStringLiteral("it stays locked by another program");
    return false;
}

bool append(int fd, const QByteArray &bytes, qint64 &size, QString &error)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t result
            = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0) {
            error = result < 0 ? systemError(errno) : QStringLiteral("nothing was written");
            if (written > 0 && ::ftruncate(fd, size) != 0)
                size += written;
            return false;
        }
        written += result;
    }
    size += written;
    return true;
}

} // namespace WholeAppend
