#pragma once

#include <QString>
#include <QStringList>

// The two files of one encoding of a new key: the names they take once the
// server holds the key, and the names beside them under which they wait
// until then (the mark, ".unconfirmed" or ".unconfirmed2" and on, before the
// key file ending: "agent_ivan.unconfirmed.private.key").
struct KeyFilePair
{
    static KeyFilePair named(
        int kind, const QString &privatePath, const QString &publicPath, const QString &mark);
    // A file's name with the mark put in before its key file ending.
    static QString markedPath(const QString &path, const QString &mark);
    // The path without its key file ending, where a mark goes.
    static QString stemOf(const QString &path);
    // The marks in the order they are tried.
    static QString mark(int number);
    // Whether path is a name under which a key of finalPath waits, with any
    // mark.
    static bool isWaitingName(const QString &path, const QString &finalPath);

    QStringList unconfirmedPaths() const;

    int kind = 0;
    QString privatePath;
    QString publicPath;
    QString unconfirmedPrivatePath;
    QString unconfirmedPublicPath;
};
