#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The owner-only folder in which one change of a settings file is drafted, in
// memory where the system has a folder there (the user's runtime folder,
// /dev/shm), else hidden beside the file. In memory the drafts' own syncs
// cost nothing, and the copy of a file that holds a password stays off the
// disk. The folder goes when the change ends; one that a run ending in the
// middle of a change left behind goes at the next change of the same file.
class SettingsScratch
{
public:
    // Where the file's changes are drafted, best first: the folders in
    // memory, then the file's own folder.
    static QStringList places(const QString &filePath);

    // A new scratch folder for the file in one of its places.
    SettingsScratch(const QString &place, const QString &filePath);

    bool isValid() const;
    QString filePath(const QString &name) const;

    // Removes the folders of the changes of the file that never ended. Only
    // under the file's lock, which the run of a live folder holds.
    static void clearLeftovers(const QString &filePath);

private:
    QTemporaryDir folder;
};
