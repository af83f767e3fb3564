#include "stallwick/core/storage/userconfig.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/typenames.h"

#include "client/istageuser.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

const char UserConfigCodec[] = "Windows-1251";

namespace {

bool prepareOwnerOnlyFile(const QString &path)
{
    if (!makeOwnerOnlyPath(QFileInfo(path).absolutePath()))
        return false;
    if (QFile::exists(path))
        return restrictToOwner(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && restrictToOwner(path);
}

void writePointGroup(QSettings &file, IStagePoint *point)
{
    file.beginGroup(QStringLiteral("point"));
    file.setValue(QStringLiteral("id"), point->id()->value());
    file.setValue(QStringLiteral("name"), point->title()->value());
    file.setValue(QStringLiteral("type"), pointTypeName(point->type()->value()));
    file.setValue(QStringLiteral("address"), userConfigAddress(point->address()->value()));
    file.endGroup();
}

}

QString userConfigAddress(const AddressRecord &address)
{
    QStringList parts { address.locality, address.street, address.house };
    parts.removeAll(QString());
    return parts.join(QLatin1Char(','));
}

bool writeUserConfig(IStageUser *user, const QString &publicKeyFileName,
    const QString &privateKeyFileName, const QString &configFilePath)
{
    if (!user || !user->point() || !isInsideFolder(configFilePath, DataFolder().keysFolderPath())
        || !prepareOwnerOnlyFile(configFilePath))
        return false;

    QSettings file(configFilePath, QSettings::IniFormat);
    file.setIniCodec(UserConfigCodec);
    writePointGroup(file, user->point());
    file.beginGroup(QStringLiteral("user"));
    file.setValue(QStringLiteral("name"), user->name()->value());
    file.setValue(QStringLiteral("authType"), signatureTypeName(user->signatureType()->value()));
    file.setValue(QStringLiteral("login"), user->login()->value());
    file.setValue(QStringLiteral("password"), user->password()->value());
    file.setValue(QStringLiteral("keyPrivate"), privateKeyFileName);
    file.setValue(QStringLiteral("keyPublic"), publicKeyFileName);
    file.endGroup();
    file.sync();
    return file.status() == QSettings::NoError;
}
