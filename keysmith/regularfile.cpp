/*
 * Opens a path only when it is a regular file, checking the type by name before the open and again
 * through the descriptor after it, and can hand a read-only descriptor to a QFile.
 */
#include "keysmith/regularfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Keysmith {

int openRegularFile(const QString &path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    // With O_NOFOLLOW lstat looks at a link itself, which is not regular and is refused; a path
    // that does not exist goes on to open, which may create it.
    const int found = (flags & O_NOFOLLOW) ? ::lstat(name.constData(), &status)
                                           : ::stat(name.constData(), &status);
    if (found == 0 && !S_ISREG(status.st_mode))
        return -1;
    const int fd
        = ::open(name.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    // The name may point elsewhere by now; the opened file's own type decides.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool openRegularFileToRead(const QString &path, QFile &file)
{
    const int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace Keysmith
