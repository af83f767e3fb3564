#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs on a temporary folder, to be filled so that writes fail as on
// a full disk. Mounting one needs root; elsewhere whyNot() says why there is
// none, for the test to report itself skipped.
class SmallFileSystem
{
public:
    SmallFileSystem()
    {
        if (::geteuid() != 0)
            reason = QStringLiteral("cannot run here: mounting a small file system needs root");
        else if (!folder.isValid()
            || ::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", 0,
                   "size=256k")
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

    // Writes to a filler file until no room is left; false when it could not.
    bool fill() const
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) { }
        return filler.error() != QFileDevice::NoError;
    }
    bool makeRoom() const { return QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return folder.path() + QStringLiteral("/filler"); }

    QTemporaryDir folder;
    QString reason;
};
