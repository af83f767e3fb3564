/*
 * Names one point user's folder and the files the point's software reads from it. The folder path
 * is built once in the constructor from login and name. baseName() rebuilds the same
 * "u<login>_<name>" from the stored fields, and each file name is that base plus a fixed ending.
 * The exception is settings.ini, which has the same name in every user folder. createFolder checks
 * the path against the keys folder before making anything.
 */
#include "stallwick/core/storage/userfileslocation.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/pathnames.h"
#include "stallwick/core/storage/pointfolder.h"

#include <cerrno>

namespace {

const QString PrivateKeyEnding = QStringLiteral(".private.key");
const QString PublicKeyEnding = QStringLiteral(".public.key");
const QString PrivatePemEnding = QStringLiteral(".private.pem");
const QString PublicPemEnding = QStringLiteral(".public.pem");

} // namespace

UserFilesLocation::UserFilesLocation(
    const PointFolder &pointFolder, const QString &login, const QString &userName)
    : QDir(QStringLiteral("%1/u%2_%3")
               .arg(pointFolder.absolutePath(), pathSafeLogin(login), cleanName(userName)))
    , login(login)
    , userName(userName)
{ }

QString UserFilesLocation::baseName() const
{
    // For a base name B, the files are B.private.key, B.public.key, B.private.pem, B.public.pem
    // and B_QR.png.
    return QStringLiteral("u%1_%2").arg(pathSafeLogin(login), cleanName(userName));
}

QString UserFilesLocation::publicPemFileName() const
{
    return baseName() + PublicPemEnding;
}

QString UserFilesLocation::publicPemFilePath() const
{
    return absoluteFilePath(publicPemFileName());
}

QString UserFilesLocation::privatePemFileName() const
{
    return baseName() + PrivatePemEnding;
}

QString UserFilesLocation::privatePemFilePath() const
{
    return absoluteFilePath(privatePemFileName());
}

QString UserFilesLocation::publicKeyFileName() const
{
    return baseName() + PublicKeyEnding;
}

QString UserFilesLocation::publicKeyFilePath() const
{
    return absoluteFilePath(publicKeyFileName());
}

QString UserFilesLocation::privateKeyFileName() const
{
    return baseName() + PrivateKeyEnding;
}

QString UserFilesLocation::privateKeyFilePath() const
{
    return absoluteFilePath(privateKeyFileName());
}

QString UserFilesLocation::qrCodeFileName() const
{
    return baseName() + QStringLiteral("_QR.png");
}

QString UserFilesLocation::qrCodeFilePath() const
{
    return absoluteFilePath(qrCodeFileName());
}

QString UserFilesLocation::configFileName() const
{
    return QStringLiteral("settings.ini");
}

QString UserFilesLocation::configFilePath() const
{
    return absoluteFilePath(configFileName());
}

bool UserFilesLocation::createFolder() const
{
    // The created list and the error number are dropped; only success is reported.
    QStringList created;
    int error = 0;
    return createFolder(created, error);
}

bool UserFilesLocation::createFolder(QStringList &created, int &error) const
{
    // absolutePath() here is the user folder itself, since the QDir was made from its path;
    // nothing is created when this check fails.
    if (!isInsideFolder(absolutePath(), DataFolder().keysFolderPath())) {
        error = EPERM;
        return false;
    }
    return makeOwnerOnlyPath(absolutePath(), created, error);
}
