#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs on a temporary folder, filled so that writes fail as on a full
// disk. Mounting one needs root; elsewhere whyNot() says why there is none,
// for the test to report itself skipped.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QByteArray &size = "256k")
    {
        const QByteArray options = "size=" + size;
        if (::geteuid() != 0)
            reason = QStringLiteral("cannot run here: mounting a small file system needs root");
        else if (!folder.isValid()
            || ::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", 0,
                   options.constData())
                != 0)
            reason = QStringLiteral("cannot run here: no tmpfs can be mounted");
    }
    ~SmallFileSystem()
    {
        if (reason.isEmpty())
            ::umount2(QFile::encodeName(folder.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    // Empty when the file system is mounted.
    QString whyNot() const { return reason; }
    QString path() const { return folder.path(); }
    QString filePath(const QString &name) const { return folder.filePath(name); }

    // Writes to a filler file until no room is left; false when it could not.
    bool fill() const { return leaveRoom(0); }

    // Fills the file system, then frees room bytes of the filler (a multiple
    // of the page size, 4 KiB).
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
        return room == 0
            || QFile::resize(fillerPath(), QFileInfo(fillerPath()).size() / 4096 * 4096 - room);
    }

    // All the room again.
    bool makeRoom() const { return !QFile::exists(fillerPath()) || QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return folder.filePath(QStringLiteral("filler")); }

    QTemporaryDir folder;
    QString reason;
};
