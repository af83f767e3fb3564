#pragma once

#include <QDir>

// The folder under which the program keeps its files: the log, the PIN list,
// the per-user output folders and the default place of operator keys. It lies
// in the user's "Documents" (or "My Documents") folder when there is one, else
// in the home folder, and is only created when something is written into it.
class DataFolder : public QDir
{
public:
    DataFolder();

    QString logFilePath() const;
    QString pinsFilePath() const;
    QString keysFolderPath() const;
    QString agentKeyBasePath(const QString &login) const;

    static QString logFileName();
    static QString pinsFileName();
};
