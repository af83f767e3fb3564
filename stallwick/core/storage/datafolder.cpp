#include "stallwick/core/storage/datafolder.h"

#include "stallwick/core/storage/pathnames.h"

namespace {

QString baseFolderPath()
{
    const QString home = QDir::homePath();
    for (const char *documents : { "/Documents", "/My Documents" }) {
        if (QDir(home + QLatin1String(documents)).exists())
            return home + QLatin1String(documents);
    }
    return home;
}

}

DataFolder::DataFolder()
    : QDir(QDir(baseFolderPath() + QStringLiteral("/Stallwick")).absolutePath())
{ }

QString DataFolder::logFilePath() const
{
    return absoluteFilePath(logFileName());
}

QString DataFolder::pinsFilePath() const
{
    return absoluteFilePath(pinsFileName());
}

// The folder of the per-user output folders; nothing written for a user may
// lie outside it.
QString DataFolder::keysFolderPath() const
{
    return absoluteFilePath(QStringLiteral("keys"));
}

QString DataFolder::pendingKeysFolderPath() const
{
    return absoluteFilePath(QStringLiteral("pendingkeys"));
}

// The default base name of the operator's key files: "agent_" and the login in
// the "keys" subfolder, or in the data folder itself while "keys" is missing.
QString DataFolder::agentKeyBasePath(const QString &login) const
{
    QDir folder(absolutePath());
    folder.cd(QStringLiteral("keys"));
    return folder.absoluteFilePath(QStringLiteral("agent_") + pathSafeLogin(login));
}

QString DataFolder::logFileName()
{
    return QStringLiteral("log.txt");
}

QString DataFolder::pinsFileName()
{
    return QStringLiteral("StallwickPINS.txt");
}
