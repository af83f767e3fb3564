#pragma once

#include <QLockFile>
#include <QString>

// The lock that every QSettings writer of a file takes, "<file>.lock", taken
// for one change of the file.
//
// QLockFile breaks a lock only once the process named in its file has ended,
// or after 30 s. A lock file that stayed empty, since its run ended between
// creating it and writing its process id, names no process: it would hold
// every change up for those 30 s. Such a file is removed as soon as no process
// holds it and it has stood empty for longer than QLockFile ever takes to
// hold a file it has just created, so that a lock being taken right now by
// another run stands.
class SettingsLock
{
public:
    explicit SettingsLock(const QString &filePath);

    // False when the lock could not be had within waitMs: another run holds
    // it, or its file cannot be written.
    bool take(int waitMs);

private:
    QString lockPath;
    QLockFile lock;
};
