#include "keysmith/wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace Keysmith {
namespace {

// Tries of a fresh name before giving up: a clash of twelve random hex digits means that something
// else is creating names in the folder on purpose.
constexpr int nameTries = 8;

QByteArray temporaryName(const QString &path)
{
    const quint64 random = QRandomGenerator::global()->generate64() & 0xffffffffffffULL;
    return QFile::encodeName(path + QStringLiteral(".%1").arg(random, 12, 16, QLatin1Char('0')));
}

// A new file beside path, open for writing; -1 when none could be made. O_EXCL refuses every name
// that exists, a link (dangling or not) included, so nothing is written through a link.
int createBeside(const QString &path, mode_t mode, QByteArray &name)
{
    for (int attempt = 0; attempt < nameTries; ++attempt) {
        name = temporaryName(path);
        const int fd = ::open(name.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *next = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = ENOSPC;
        if (written <= 0)
            return false;
        next += written;
        left -= size_t(written);
    }
    return true;
}

// Both the sync and the close can be where a full or failing disk is first noticed; error keeps the
// first failure's number.
bool writeAndClose(int fd, const QByteArray &bytes, int &error)
{
    const bool synced = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!synced)
        error = errno;
    const bool closed = ::close(fd) == 0;
    if (synced && !closed)
        error = errno;
    return synced && closed;
}

// A file system that cannot sync a folder (EINVAL) keeps its renames as it can.
bool syncFolderOf(const QString &path, int &error)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    if (!synced)
        error = errno;
    ::close(fd);
    return synced;
}

} // namespace

bool writeWholeFile(const QString &path, const QByteArray &bytes, FileAccess access)
{
    int error = 0;
    return writeWholeFile(path, bytes, access, error);
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, FileAccess access, int &error)
{
    // The umask narrows the mode of a file created for everyone.
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    QByteArray temporary;
    const int fd = createBeside(path, mode, temporary);
    if (fd < 0) {
        error = errno;
        return false;
    }
    if (!writeAndClose(fd, bytes, error)) {
        ::unlink(temporary.constData());
        return false;
    }
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        error = errno;
        ::unlink(temporary.constData());
        return false;
    }
    return syncFolderOf(path, error);
}

} // namespace Keysmith
