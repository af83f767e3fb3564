#include "keysmith/partialfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Keysmith {
namespace {

const QByteArray marker(".partial-");
constexpr int digits = 12;

// Tries of a fresh name before giving up: a clash of twelve random hex digits means that something
// else is creating names in the folder on purpose.
constexpr int nameTries = 8;

// A remover in another process holds a partial file's lock only while it looks at the file.
constexpr int lockAttempts = 1000;
constexpr useconds_t lockPause = 1000;

QByteArray folderOf(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).absolutePath());
}

// The longest name the folder takes; where it cannot tell, the usual limit.
int nameLimit(const QByteArray &folder)
{
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return limit > 0 && limit < INT_MAX ? int(limit) : NAME_MAX;
}

// The first length bytes of name, or fewer where that would cut a UTF-8 character in two.
QByteArray cutShort(const QByteArray &name, int length)
{
    while (length > 0 && (uchar(name.at(length)) & 0xc0) == 0x80)
        --length;
    return name.left(length);
}

QByteArray partialName(const QByteArray &target, int limit)
{
    const quint64 random = QRandomGenerator::global()->generate64() & 0xffffffffffffULL;
    const QByteArray suffix
        = marker + QByteArray::number(random, 16).rightJustified(digits, '0');
    const int slash = target.lastIndexOf('/');
    const QByteArray name = target.mid(slash + 1);
    const int room = limit - suffix.size();
    return target.left(slash + 1) + (name.size() > room ? cutShort(name, room) : name) + suffix;
}

// Waits until the lock of the file open at fd is this writer's, and tells whether the file
// still has its name: a remover that found the file before it was locked may have taken it.
// Where the file system keeps no such locks none is held; no remover can take the file then.
bool lockedWithItsName(int fd)
{
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
            break;
        ::usleep(lockPause);
    }
    struct stat status = {};
    return ::fstat(fd, &status) == 0 && status.st_nlink > 0;
}

bool isSameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// A partial file of this user, of one name, that nobody holds: its writer is gone.
bool isLeftover(int fd, const struct stat &named)
{
    struct stat open = {};
    return ::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && isSameFile(open, named)
        && open.st_uid == ::geteuid() && open.st_nlink == 1
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Removed under the file's lock, which a writer takes before it writes a byte; the name is looked
// at again under the lock, so that only the file that was found to be a leftover goes.
void removeIfLeftover(int folder, const char *name)
{
    struct stat named = {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return;
    const int fd
        = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat again = {};
    if (isLeftover(fd, named) && ::fstatat(folder, name, &again, AT_SYMLINK_NOFOLLOW) == 0
        && isSameFile(again, named))
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

} // namespace

PartialFile::~PartialFile()
{
    if (!moved && !name.isEmpty())
        ::unlink(name.constData());
    if (fd >= 0)
        ::close(fd);
    if (lock >= 0)
        ::close(lock);
}

bool PartialFile::create(const QString &targetPath, mode_t mode, int &error)
{
    target = QFile::encodeName(targetPath);
    const int limit = nameLimit(folderOf(targetPath));
    for (int attempt = 0; attempt < nameTries; ++attempt) {
        name = partialName(target, limit);
        if (createLocked(mode))
            return true;
        if (errno != EEXIST) {
            error = errno;
            name.clear();
            return false;
        }
    }
    error = EEXIST;
    name.clear();
    return false;
}

// O_EXCL refuses every name that exists, a link (dangling or not) included, so nothing is written
// through a link. The lock is kept on a second descriptor of the same open file, so that the one
// written through can be closed, and its close seen to succeed, before the rename.
bool PartialFile::createLocked(mode_t mode)
{
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
        mode);
    if (fd < 0)
        return false;
    lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock >= 0 && lockedWithItsName(fd))
        return true;
    const int reason = lock >= 0 ? EEXIST : errno;
    ::close(fd);
    fd = -1;
    if (lock >= 0)
        ::close(lock);
    lock = -1;
    errno = reason;
    return false;
}

int PartialFile::descriptor() const
{
    return fd;
}

bool PartialFile::closeDescriptor(int &error)
{
    const bool closed = ::close(fd) == 0;
    if (!closed)
        error = errno;
    fd = -1;
    return closed;
}

bool PartialFile::moveOverTarget(int &error)
{
    moved = ::rename(name.constData(), target.constData()) == 0;
    if (!moved)
        error = errno;
    return moved;
}

void PartialFile::removeLeftovers(const QString &folder)
{
    DIR *entries = ::opendir(QFile::encodeName(folder).constData());
    if (!entries)
        return;
    while (const dirent *entry = ::readdir(entries)) {
        if (isPartialName(QByteArray::fromRawData(entry->d_name, int(qstrlen(entry->d_name)))))
            removeIfLeftover(::dirfd(entries), entry->d_name);
    }
    ::closedir(entries);
}

bool PartialFile::isPartialName(const QByteArray &name)
{
    const int digitsAt = name.size() - digits;
    if (digitsAt <= marker.size() || name.mid(digitsAt - marker.size(), marker.size()) != marker)
        return false;
    for (int index = digitsAt; index < name.size(); ++index) {
        const char digit = name.at(index);
        if (!(digit >= '0' && digit <= '9') && !(digit >= 'a' && digit <= 'f'))
            return false;
    }
    return true;
}

} // namespace Keysmith
