#include "stallwick/core/storage/rollinglogfile.h"

#include "stallwick/core/storage/ownerfiles.h"

#include "keysmith/regularfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Whether path names something other than a regular file: a link, a folder,
// a device. A missing path is none of these.
bool isSomethingElse(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

// Removes path; a missing path is no failure.
bool removeIfThere(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

// Renames from to to; a missing from is no failure.
bool moveIfThere(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
        || errno == ENOENT;
}

} // namespace

RollingLogFile::RollingLogFile(const QString &path, qint64 maximumSize, int backupCount)
    : path(path), maximumSize(maximumSize), backupCount(backupCount)
{ }

RollingLogFile::~RollingLogFile()
{
    close();
}

bool RollingLogFile::open()
{
    close();
    if (!makeOwnerOnlyPath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("its folder cannot be made"));
    if (!restrictBackups())
        return false;
    if (isSomethingElse(path))
        return fail(QStringLiteral("it is a symbolic link or not a regular file"));
    fd = Keysmith::openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW);
    if (fd < 0)
        return fail(systemError());
    struct stat status = {};
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::fstat(fd, &status) != 0) {
        const QString reason = systemError();
        close();
        return fail(reason);
    }
    size = status.st_size;
    return true;
}

bool RollingLogFile::append(const QByteArray &bytes)
{
    if (!isStillOpenAtPath() && !open())
        return false;
    if (size >= maximumSize && !rollOver())
        return false;
    return writeWhole(bytes);
}

void RollingLogFile::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

QString RollingLogFile::errorString() const
{
    return error;
}

QString RollingLogFile::backupPath(int index) const
{
    return path + QLatin1Char('.') + QString::number(index);
}

bool RollingLogFile::backupsAreRegularFiles()
{
    for (int index = 1; index <= backupCount; ++index) {
        if (isSomethingElse(backupPath(index)))
            return fail(QStringLiteral("its backup %1 is a symbolic link or not a regular file")
                            .arg(backupPath(index)));
    }
    return true;
}

// Backups that an earlier run left readable to others are made owner-only,
// through descriptors opened without following links.
bool RollingLogFile::restrictBackups()
{
    if (!backupsAreRegularFiles())
        return false;
    for (int index = 1; index <= backupCount; ++index) {
        const int backup = Keysmith::openRegularFile(backupPath(index), O_RDONLY | O_NOFOLLOW);
        if (backup < 0)
            continue;
        const bool restricted = ::fchmod(backup, S_IRUSR | S_IWUSR) == 0;
        ::close(backup);
        if (!restricted)
            return fail(
                QStringLiteral("its backup %1 cannot be made owner-only").arg(backupPath(index)));
    }
    return true;
}

// Whether the path still names the file that is open. Another run of the
// program may have rolled it over meanwhile, or something else may have been
// put in its place. Its size is taken anew, since another run may write to it
// too.
bool RollingLogFile::isStillOpenAtPath()
{
    struct stat named = {};
    struct stat open = {};
    if (fd < 0 || ::lstat(QFile::encodeName(path).constData(), &named) != 0
        || ::fstat(fd, &open) != 0 || named.st_dev != open.st_dev || named.st_ino != open.st_ino)
        return false;
    size = open.st_size;
    return true;
}

// Nothing is renamed while a backup is not a regular file, so that no link is
// moved or followed; the file itself was found to be the one open.
bool RollingLogFile::rollOver()
{
    if (!backupsAreRegularFiles())
        return false;
    close();
    bool moved = removeIfThere(backupPath(backupCount));
    for (int index = backupCount - 1; moved && index >= 1; --index)
        moved = moveIfThere(backupPath(index), backupPath(index + 1));
    if (!moved || !moveIfThere(path, backupPath(1)))
        return fail(systemError());
    return open();
}

// A line that does not fit is taken out again, so that the file never ends in
// part of a line.
bool RollingLogFile::writeWhole(const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t result
            = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0) {
            const QString reason
                = result < 0 ? systemError() : QStringLiteral("nothing was written");
            if (written > 0 && ::ftruncate(fd, size) != 0)
                size += written;
            return fail(reason);
        }
        written += result;
    }
    size += written;
    return true;
}

bool RollingLogFile::fail(const QString &what)
{
    error = what;
    return false;
}
