#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs mounted on a folder and filled until a given room is left, as
// a full disk. Mounting needs root: mount() is false elsewhere.
class SmallFileSystem
{
public:
    ~SmallFileSystem() { unmount(); }

    bool mount(const QString &mountPoint, const QString &size)
    {
        if (::geteuid() != 0)
            return false;
        const QByteArray options = "size=" + size.toLatin1();
        mounted = ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                      options.constData())
            == 0;
        folder = mountPoint;
        return mounted;
    }

    bool unmount()
    {
        if (!mounted)
            return true;
        mounted = ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH) != 0;
        return !mounted;
    }

    // Fills the file system with a filler file until no room is left, then
    // frees room bytes of it (a multiple of the page size, 4 KiB).
    bool leaveRoom(qint64 room) const
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) { }
        if (filler.error() == QFileDevice::NoError)
            return false;
        filler.close();
        return QFile::resize(fillerPath(), QFileInfo(fillerPath()).size() / 4096 * 4096 - room);
    }

    // All the room again.
    bool makeRoom() const { return !QFile::exists(fillerPath()) || QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return folder + QStringLiteral("/filler"); }

    QString folder;
    bool mounted = false;
};
