/*
 * Keeps secret files and folders owner-only on disk. Whole-file writes go through Keysmith with
 * owner-only access. Folders are made one level at a time with mode 0700, and the ones made are
 * reported so that a failed save can take them away again with removeEmptyFolders. Folder syncs
 * make renames outlast a crash.
 */
#include "stallwick/core/storage/ownerfiles.h"

#include "keysmith/wholefile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The absolute, clean form of path in which the part that exists is replaced by
// its canonical form, so that links cannot lead out of a folder unseen.
QString resolvedPath(const QString &path)
{
    // Walks up until a part exists, keeping the missing tail: for /a/b/c where only /a exists,
    // existing ends as /a and rest as /b/c. Only an existing path can be made canonical.
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        existing = slash > 0 ? existing.left(slash) : QStringLiteral("/");
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath(canonical + rest);
}

}

bool writeOwnerOnlyFile(const QString &path, const QByteArray &data)
{
    return Keysmith::writeWholeFile(path, data, Keysmith::FileAccess::OwnerOnly);
}

bool writeOwnerOnlyFile(const QString &path, const QByteArray &data, int &error)
{
    return Keysmith::writeWholeFile(path, data, Keysmith::FileAccess::OwnerOnly, error);
}

bool makeOwnerOnlyPath(const QString &folder)
{
    QStringList created;
    int error = 0;
    return makeOwnerOnlyPath(folder, created, error);
}

bool makeOwnerOnlyPath(const QString &folder, QStringList &created, int &error)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    // Parents are made first, so created lists the outermost folder first, and removeEmptyFolders,
    // walking the list backwards, removes the innermost first.
    if (slash > 0 && !makeOwnerOnlyPath(clean.left(slash), created, error))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) == 0) {
        created.append(clean);
        return true;
    }
    // The folder may have appeared meanwhile. That counts as success, but it is not added to
    // created, since this call did not make it.
    if (QFileInfo(clean).isDir())
        return true;
    // A file where a folder of the path should be.
    error = errno == EEXIST ? ENOTDIR : errno;
    return false;
}

void removeEmptyFolders(const QStringList &folders)
{
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder)
        ::rmdir(QFile::encodeName(*folder).constData());
}

bool syncFolder(const QString &folder)
{
    const int descriptor
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // EINVAL means the file system cannot sync a folder, which counts as synced.
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    ::close(descriptor);
    return synced;
}

bool restrictToOwner(const QString &path)
{
    return QFile::setPermissions(path, ownerOnly);
}

bool existsOrLinks(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    const QString base = resolvedPath(folder);
    const QString target = resolvedPath(path);
    // The slash keeps "/d/keys2" from counting as inside "/d/keys".
    return target.startsWith(base + QLatin1Char('/')) && target.size() > base.size() + 1;
}
