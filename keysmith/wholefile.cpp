#include "keysmith/wholefile.h"

#include "keysmith/partialfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace Keysmith {
namespace {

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

// Both the sync and the close can be where a full or failing disk is first noticed.
bool writeAndClose(PartialFile &partial, const QByteArray &bytes, int &error)
{
    if (!writeAll(partial.descriptor(), bytes) || ::fsync(partial.descriptor()) != 0) {
        error = errno;
        return false;
    }
    return partial.closeDescriptor(error);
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

void removeWriteLeftovers(const QString &folder)
{
    PartialFile::removeLeftovers(folder);
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, FileAccess access)
{
    int error = 0;
    return writeWholeFile(path, bytes, access, error);
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, FileAccess access, int &error)
{
    PartialFile::removeLeftovers(QFileInfo(path).absolutePath());
    // The umask narrows the mode of a file created for everyone.
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    PartialFile partial;
    if (!partial.create(path, mode, error) || !writeAndClose(partial, bytes, error)
        || !partial.moveOverTarget(error))
        return false;
    return syncFolderOf(path, error);
}

} // namespace Keysmith
