#include "stallwick/core/storage/rollinglogfile.h"

#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/wholeappend.h"

#include "keysmith/regularfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long the path goes without a look while the file is far from its maximum size.
constexpr int lookInterval = 1000;
// How near the maximum size the path is looked at before every line.
constexpr qint64 nearLimit = 64 * 1024;

QString systemError()
{
    return WholeAppend::systemError(errno);
}

// A file with a second name (a hard link) may be a file of the user's
// elsewhere; the log never writes to one, nor renames or restricts it.
bool hasOtherNames(const struct stat &status)
{
    return status.st_nlink > 1;
}

// Why the log may not use path: a symbolic link, a folder, a device or a file
// with other names; empty when it may. A missing path may be made.
QString refusal(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("a symbolic link or not a regular file");
    if (hasOtherNames(status))
        return QStringLiteral("a file with other names (a hard link)");
    return QString();
}

// Whether the file open at fd has other names; an error counts as such.
bool hasOtherNames(int fd)
{
    struct stat status = {};
    return ::fstat(fd, &status) != 0 || hasOtherNames(status);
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
    const QString refused = refusal(path);
    if (!refused.isEmpty())
        return fail(QStringLiteral("it is ") + refused);
    fd = Keysmith::openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW);
    if (fd < 0)
        return fail(systemError());
    if (hasOtherNames(fd)) {
        close();
        return fail(QStringLiteral("it is a file with other names (a hard link)"));
    }
    struct stat status = {};
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::fstat(fd, &status) != 0) {
        const QString reason = systemError();
        close();
        return fail(reason);
    }
    size = status.st_size;
    nextLook.setRemainingTime(lookInterval);
    return true;
}

bool RollingLogFile::append(const QByteArray &bytes)
{
    if (isTimeToLook(bytes.size()) && !isStillOpenAtPath() && !open())
        return false;
    if (size >= maximumSize && !rollOver())
        return false;
    return WholeAppend::append(fd, bytes, size, error);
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
        const QString refused = refusal(backupPath(index));
        if (!refused.isEmpty())
            return fail(QStringLiteral("its backup %1 is %2").arg(backupPath(index), refused));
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
        const bool restricted = !hasOtherNames(backup) && ::fchmod(backup, S_IRUSR | S_IWUSR) == 0;
        ::close(backup);
        if (!restricted)
            return fail(
                QStringLiteral("its backup %1 cannot be made owner-only").arg(backupPath(index)));
    }
    return true;
}

// Whether the path may name another file than the one open, or the file may
// have grown past its maximum size by the lines of other runs. A look costs as
// much as the line itself, so the path goes without one for a while as long
// as the lines counted here leave the file well below its maximum size.
bool RollingLogFile::isTimeToLook(qint64 adding) const
{
    return fd < 0 || nextLook.hasExpired() || size + adding >= maximumSize - nearLimit;
}

// Whether the path still names the file that is open. Another run of the
// program may have rolled it over meanwhile, or something else may have been
// put in its place, or the file may have been given another name. Its size is
// taken anew, since another run may write to it too.
bool RollingLogFile::isStillOpenAtPath()
{
    struct stat named = {};
    struct stat open = {};
    if (fd < 0 || ::lstat(QFile::encodeName(path).constData(), &named) != 0
        || ::fstat(fd, &open) != 0 || named.st_dev != open.st_dev || named.st_ino != open.st_ino
        || hasOtherNames(open))
        return false;
    size = open.st_size;
    nextLook.setRemainingTime(lookInterval);
    return true;
}

// Other runs may find the file full at the same time. Only the run that holds
// the file's lock renames it; another one, once it has the lock, finds a new
// file at the path and goes on in that one. Opening the new file closes the
// old one, which ends the lock.
bool RollingLogFile::rollOver()
{
    if (!WholeAppend::lock(fd, error))
        return false;
    if (isStillOpenAtPath() && size >= maximumSize && !moveIntoBackups()) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return open();
}

// Nothing is renamed while a backup is not a regular file of one name, so
// that no link is moved or followed; the file itself was found to be the one
// open.
bool RollingLogFile::moveIntoBackups()
{
    if (!backupsAreRegularFiles())
        return false;
    bool moved = removeIfThere(backupPath(backupCount));
    for (int index = backupCount - 1; moved && index >= 1; --index)
        moved = moveIfThere(backupPath(index), backupPath(index + 1));
    if (!moved || !moveIfThere(path, backupPath(1)))
        return fail(systemError());
    return true;
}

bool RollingLogFile::fail(const QString &what)
{
    error = what;
    return false;
}
