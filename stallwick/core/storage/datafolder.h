#pragma once

#include <QDir>

// The folder under which the program keeps its files: the log, the PIN list,
// the per-user output folders, the default place of operator keys and the
// journal of new keys in flight. It lies in the user's "Documents" (or "My
// Documents") folder when there is one, else in the home folder, and is only
// created when something is written into it.
class DataFolder : public QDir
{
public:
    DataFolder();

    QString logFilePath() const;
    QString pinsFilePath() const;
    QString keysFolderPath() const;
    // The journal of new keys whose save is under way or was left open.
    QString pendingKeysFolderPath() const;
    QString agentKeyBasePath(const QString &login) const;

    static QString logFileName();
    static QString pinsFileName();
};
