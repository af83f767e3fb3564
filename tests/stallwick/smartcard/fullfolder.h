#pragma once

// A small file system mounted over a folder for the time of one test, for a
// file that cannot be written for want of room. Mounting needs root.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

class FullFolder
{
public:
    explicit FullFolder(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = QDir().mkpath(folder)
            && ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullFolder()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    FullFolder(const FullFolder &) = delete;
    FullFolder &operator=(const FullFolder &) = delete;

    bool isMounted() const { return m_mounted; }

    // Writes a filler until the file system has no room left.
    bool fill() const
    {
        QFile filler(QFile::decodeName(m_folder) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) { }
        return filler.error() != QFileDevice::NoError;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
