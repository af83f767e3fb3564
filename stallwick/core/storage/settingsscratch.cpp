/*
 * Places and names the folders in which one change of a settings file is drafted. places() gives
 * the in-memory folders that exist, then the file's own folder last. Each change makes a
 * SettingsScratch there, named namePrefix plus six random characters. clearLeftovers removes
 * folders with that same name shape, so creation and cleanup must both use namePrefix.
 */
#include "stallwick/core/storage/settingsscratch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// A scratch folder's name: the file's name and a digest of its path, since
// files of the same name share the memory folder, then six random characters.
QString namePrefix(const QString &filePath)
{
    const QFileInfo file(filePath);
    const QByteArray digest = QCryptographicHash::hash(
        QFile::encodeName(file.absoluteFilePath()), QCryptographicHash::Sha256);
    // For "/home/a/keys/settings.ini" this gives ".settings.ini-", then the first 16 hex digits of
    // the SHA-256 of that absolute path, then "-".
    return QLatin1Char('.') + file.fileName() + QLatin1Char('-')
        + QString::fromLatin1(digest.toHex().left(16)) + QLatin1Char('-');
}

// The names of the file's scratch folders; beside the file also the name
// without the digest, which earlier versions gave them.
QRegularExpression leftoverName(const QString &filePath, bool besideTheFile)
{
    const QString prefix = QRegularExpression::escape(namePrefix(filePath));
    const QString older = QRegularExpression::escape(
        QLatin1Char('.') + QFileInfo(filePath).fileName() + QLatin1Char('-'));
    // Only the file's own folder, always the last place, also accepts the form without a digest.
    // In a shared memory folder such a name could belong to a live draft of another file with the
    // same name.
    return QRegularExpression(
        QStringLiteral("^(%1%2)[A-Za-z0-9]{6}$")
            .arg(prefix, besideTheFile ? QLatin1Char('|') + older : QString()));
}

bool isInMemory(const QString &folder)
{
    struct statfs system = {};
    // An empty name, a relative path or a failed statfs counts as not in memory, so the place is
    // skipped.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)
        || ::statfs(QFile::encodeName(folder).constData(), &system) != 0)
        return false;
    return system.f_type == TMPFS_MAGIC || system.f_type == RAMFS_MAGIC;
}

// The user's own runtime folder, where the system made one.
QString runtimeFolder()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo info(folder);
    // An unset, linked or foreign runtime folder gives an empty string, which isInMemory then
    // rejects.
    return info.isDir() && !info.isSymLink() && info.ownerId() == ::geteuid() ? folder : QString();
}

void removeLeftovers(const QString &place, const QRegularExpression &name)
{
    const QDir folder(place);
    const QStringList entries
        = folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &entry : entries) {
        const QFileInfo found(folder.filePath(entry));
        // Folders of other users with a matching name, which a shared folder such as /dev/shm can
        // hold, are left alone.
        if (name.match(entry).hasMatch() && found.ownerId() == ::geteuid())
            QDir(found.filePath()).removeRecursively();
    }
}

}

SettingsScratch::SettingsScratch(const QString &place, const QString &filePath)
    : folder(place + QLatin1Char('/') + namePrefix(filePath) + QStringLiteral("XXXXXX"))
{ }

bool SettingsScratch::isValid() const
{
    return folder.isValid();
}

QString SettingsScratch::filePath(const QString &name) const
{
    return folder.filePath(name);
}

void SettingsScratch::clearLeftovers(const QString &filePath)
{
    const QStringList where = places(filePath);
    for (const QString &place : where)
        removeLeftovers(place, leftoverName(filePath, place == where.constLast()));
}

QStringList SettingsScratch::places(const QString &filePath)
{
    QStringList found;
    for (const QString &candidate : { runtimeFolder(), QStringLiteral("/dev/shm") }) {
        if (isInMemory(candidate))
            found.append(candidate);
    }
    found.append(QFileInfo(filePath).absolutePath());
    return found;
}
