#include "stallwick/core/storage/userconfig.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/pathnames.h"
#include "stallwick/core/storage/settingsfile.h"
#include "stallwick/core/storage/typenames.h"

#include "client/istageuser.h"

#include <QSettings>
#include <QStringList>

const char UserConfigCodec[] = "Windows-1251";

namespace {

void writePointGroup(QSettings &file, IStagePoint *point)
{
    file.beginGroup(QStringLiteral("point"));
    file.setValue(QStringLiteral("id"), point->id()->value());
    file.setValue(QStringLiteral("name"), withoutControlCharacters(point->title()->value()));
    file.setValue(QStringLiteral("type"), pointTypeName(point->type()->value()));
    file.setValue(QStringLiteral("address"),
        withoutControlCharacters(userConfigAddress(point->address()->value())));
    file.endGroup();
}

void writeUserGroup(QSettings &file, IStageUser *user, const QString &publicKeyFileName,
    const QString &privateKeyFileName)
{
    file.beginGroup(QStringLiteral("user"));
    file.setValue(QStringLiteral("name"), withoutControlCharacters(user->name()->value()));
    file.setValue(QStringLiteral("authType"), signatureTypeName(user->signatureType()->value()));
    file.setValue(QStringLiteral("login"), user->login()->value());
    file.setValue(QStringLiteral("password"), user->password()->value());
    file.setValue(QStringLiteral("keyPrivate"), privateKeyFileName);
    file.setValue(QStringLiteral("keyPublic"), publicKeyFileName);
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
    if (!user || !user->point() || !isInsideFolder(configFilePath, DataFolder().keysFolderPath()))
        return false;
    return updateSettingsFile(configFilePath, UserConfigCodec, [&](QSettings &file) {
        writePointGroup(file, user->point());
        writeUserGroup(file, user, publicKeyFileName, privateKeyFileName);
    });
}
