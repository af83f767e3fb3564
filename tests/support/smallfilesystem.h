#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs on a temporary folder, or on a folder of the test's choosing,
// filled so that writes fail as on a full disk. Mounting one needs root;
// elsewhere whyNot() says why there is none, for the test to report itself
// skipped.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QByteArray &size = "256k") : SmallFileSystem(QString(), size) { }
    // On mountPoint, made when missing, in place of a temporary folder.
    SmallFileSystem(const QString &mountPoint, const QByteArray &size)
        : mountPoint(mountPoint.isEmpty() ? temporary.path() : mountPoint)
    {
        const QByteArray options = "size=" + size;
        if (::geteuid() != 0)
            reason = QStringLiteral("cannot run here: mounting a small file system needs root");
        else if (!temporary.isValid() || !QDir().mkpath(this->mountPoint)
            || ::mount("tmpfs", QFile::encodeName(this->mountPoint).constData(), "tmpfs", 0,
                   options.constData())
                != 0)
            reason = QStringLiteral("cannot run here: no tmpfs can be mounted");
    }
    ~SmallFileSystem()
    {
        if (reason.isEmpty())
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    // Empty when the file system is mounted.
    QString whyNot() const { return reason; }
    QString path() const { return mountPoint; }
    QString filePath(const QString &name) const { return QDir(mountPoint).filePath(name); }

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
    QString fillerPath() const { return filePath(QStringLiteral("filler")); }

    QTemporaryDir temporary;
    QString mountPoint;
    QString reason;
};
