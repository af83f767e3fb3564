/*
 * Writes a user's settings.ini as one change through updateSettingsFile. The values are checked,
 * then the point and user groups are set on a draft, so the file is replaced only when the draft
 * is whole, and keys set elsewhere remain.
 */
#include "stallwick/core/storage/userconfig.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/pathnames.h"
#include "stallwick/core/storage/settingsfile.h"
#include "stallwick/core/storage/typenames.h"
#include "stallwick/core/storage/userfilevalues.h"

#include <QSettings>
#include <QStringList>

const char UserConfigCodec[] = "Windows-1251";

namespace {

void writePointGroup(QSettings &file, const UserFileValues &user)
{
    // Keys set between beginGroup and endGroup land in the [point] section as point/id, point/name
    // and so on.
    file.beginGroup(QStringLiteral("point"));
    file.setValue(QStringLiteral("id"), user.pointId);
    file.setValue(QStringLiteral("name"), withoutControlCharacters(user.pointTitle));
    file.setValue(QStringLiteral("type"), pointTypeName(user.pointType));
    file.setValue(
        QStringLiteral("address"), withoutControlCharacters(userConfigAddress(user.address)));
    file.endGroup();
}

void writeUserGroup(QSettings &file, const UserFileValues &user, const QString &publicKeyFileName,
    const QString &privateKeyFileName)
{
    file.beginGroup(QStringLiteral("user"));
    file.setValue(QStringLiteral("name"), withoutControlCharacters(user.name));
    file.setValue(QStringLiteral("authType"), signatureTypeName(user.signatureType));
    file.setValue(QStringLiteral("login"), user.login);
    file.setValue(QStringLiteral("password"), user.password);
    file.setValue(QStringLiteral("keyPrivate"), privateKeyFileName);
    file.setValue(QStringLiteral("keyPublic"), publicKeyFileName);
    file.endGroup();
}

}

QString userConfigAddress(const AddressRecord &address)
{
    QStringList parts { address.locality, address.street, address.house };
    // Null and empty parts both compare equal to QString(): locality "Tver", an empty street and
    // house "5" give "Tver,5".
    parts.removeAll(QString());
    return parts.join(QLatin1Char(','));
}

bool writeUserConfig(IStageUser *user, const QString &publicKeyFileName,
    const QString &privateKeyFileName, const QString &configFilePath)
{
    return writeUserConfig(
        UserFileValues::of(user), publicKeyFileName, privateKeyFileName, configFilePath);
}

bool writeUserConfig(const UserFileValues &user, const QString &publicKeyFileName,
    const QString &privateKeyFileName, const QString &configFilePath)
{
    // Both checks come before any folder is made or any lock is taken.
    if (!user.isValid() || !isInsideFolder(configFilePath, DataFolder().keysFolderPath()))
        return false;
    // The change may run once for each scratch place tried, so it only sets values. It runs before
    // updateSettingsFile returns, which keeps the captured references valid.
    return updateSettingsFile(configFilePath, UserConfigCodec, [&](QSettings &file) {
        writePointGroup(file, user);
        writeUserGroup(file, user, publicKeyFileName, privateKeyFileName);
    });
}
