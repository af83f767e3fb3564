#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A small tmpfs mounted on a folder for as long as one lives, and filled by a file of its own
// until only a given room is left: a full disk for one test. Mounting needs root; whyNot() tells
// why it could not be done, for QSKIP.
class SmallFileSystem
{
public:
    // The folder is made when missing.
    explicit SmallFileSystem(const QString &folder, const char *size = "size=512k")
        : folder(folder)
    {
        if (::geteuid() != 0) {
            reason = QStringLiteral("mounting a small file system needs root");
            return;
        }
        if (!QDir().mkpath(folder)
            || ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, size) != 0) {
            reason = QStringLiteral("no tmpfs can be mounted on %1").arg(folder);
            return;
        }
        mounted = true;
    }

    ~SmallFileSystem() { unmount(); }

    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return mounted; }
    QString whyNot() const { return reason; }

    bool unmount()
    {
        if (!mounted)
            return true;
        mounted = ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH) != 0;
        return !mounted;
    }

    qint64 freeBytes() const
    {
        struct statvfs status = {};
        if (::statvfs(QFile::encodeName(folder).constData(), &status) != 0)
            return -1;
        return qint64(status.f_bavail) * qint64(status.f_frsize);
    }

    // Fills the file system, then gives back room bytes (a whole number of pages): exactly that
    // much is free afterwards. False when that could not be done.
    bool leaveRoom(qint64 room)
    {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.filler"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        qint64 size = 0;
        ssize_t written = 0;
        while ((written = ::write(fd, block.constData(), size_t(block.size()))) > 0)
            size += written;
        const bool full = written < 0 && errno == ENOSPC;
        const bool shrunk = full && room <= size && ::ftruncate(fd, size - room) == 0;
        ::close(fd);
        return shrunk && freeBytes() == room;
    }

private:
    QString folder;
    QString reason;
    bool mounted = false;
};
