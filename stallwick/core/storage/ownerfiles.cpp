#include "stallwick/core/storage/ownerfiles.h"

#include "keysmith/wholefile.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The absolute, clean form of path in which the part that exists is replaced by
// its canonical form, so that links cannot lead out of a folder unseen.
QString resolvedPath(const QString &path)
{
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

bool makeOwnerOnlyPath(const QString &folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !makeOwnerOnlyPath(clean.left(slash)))
        return false;
    return ::mkdir(QFile::encodeName(clean).constData(), 0700) == 0 || QFileInfo(clean).isDir();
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
    return target.startsWith(base + QLatin1Char('/')) && target.size() > base.size() + 1;
}
