#include "stallwick/core/storage/settingslock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Between QLockFile's creating its file and its taking a hold on it there are
// two system calls; a file that has stood empty this long lost its run.
constexpr qint64 abandonedAfterMs = 1000;
constexpr unsigned long retryMs = 50;

qint64 millisecondsSince(const timespec &time)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec - time.tv_sec) * 1000 + (now.tv_nsec - time.tv_nsec) / 1000000;
}

// An empty file that has stood long enough for its run to be gone.
bool isLongEmpty(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_size == 0
        && qAbs(millisecondsSince(status.st_mtim)) > abandonedAfterMs;
}

bool namesTheSameFile(const struct stat &named, const struct stat &held)
{
    return named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Removes the lock file the way QLockFile removes a stale one: under its
// ".rmlock", so that no QLockFile removes it at the same time, holding it, so
// that no run takes it meanwhile, and only while its name still leads to the
// file held.
bool removeAbandoned(const QString &lockPath)
{
    const QByteArray name = QFile::encodeName(lockPath);
    struct stat named = {};
    if (::lstat(name.constData(), &named) != 0 || !isLongEmpty(named))
        return false;
    QLockFile removal(lockPath + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat held = {};
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0
        && isLongEmpty(held) && ::lstat(name.constData(), &named) == 0
        && namesTheSameFile(named, held) && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

}

SettingsLock::SettingsLock(const QString &filePath)
    : lockPath(filePath + QStringLiteral(".lock")), lock(lockPath)
{ }

bool SettingsLock::take(int waitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || waited.hasExpired(waitMs))
            return false;
        if (!removeAbandoned(lockPath))
            QThread::msleep(retryMs);
    }
    return true;
}
