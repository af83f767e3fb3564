#include "stallwick/core/userconfig.h"

#include "stallwick/core/datafolder.h"
#include "stallwick/core/ownerfiles.h"
#include "stallwick/core/typenames.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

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

}

QString userConfigAddress(const QString &locality, const QString &street, const QString &house)
{
    QStringList parts { locality, street, house };
    parts.removeAll(QString());
    return parts.join(QLatin1Char(','));
}

bool writeUserConfig(const UserConfig &config, const QString &publicKeyFileName,
    const QString &privateKeyFileName, const QString &configFilePath)
{
    if (!isInsideFolder(configFilePath, DataFolder().keysFolderPath())
        || !prepareOwnerOnlyFile(configFilePath))
        return false;

    QSettings file(configFilePath, QSettings::IniFormat);
    file.setIniCodec("Windows-1251");
    file.beginGroup(QStringLiteral("point"));
    file.setValue(QStringLiteral("id"), config.pointId);
    file.setValue(QStringLiteral("name"), config.pointTitle);
    file.setValue(QStringLiteral("type"), pointTypeName(config.pointType));
    file.setValue(QStringLiteral("address"), config.address);
    file.endGroup();
    file.beginGroup(QStringLiteral("user"));
    file.setValue(QStringLiteral("name"), config.userName);
    file.setValue(QStringLiteral("authType"), signatureTypeName(config.signatureType));
    file.setValue(QStringLiteral("login"), config.login);
    file.setValue(QStringLiteral("password"), config.password);
    file.setValue(QStringLiteral("keyPrivate"), privateKeyFileName);
    file.setValue(QStringLiteral("keyPublic"), publicKeyFileName);
    file.endGroup();
    file.sync();
    return file.status() == QSettings::NoError;
}
