#pragma once

#include <QDeadlineTimer>
#include <QString>

// The file under the program's log. Lines are appended whole; once the file has
// reached its maximum size it rolls over before the next line: it becomes ".1",
// the backups move down one place and the oldest is dropped. The file and its
// backups are owner-only (0600). There is at least one backup.
//
// Links are never followed: while the file or one of its backups is a link,
// symbolic or hard (a file with a second name), or anything but a regular
// file, nothing is written, renamed or made owner-only, so that the log never
// changes a file outside its folder.
//
// Several runs of the program may write to the same file. Their lines are
// appended whole; a full file is rolled over by one of them, and the others go
// on in the new file.
//
// The path is looked at again before a line when a second has passed since
// the last look, or when the file nears its maximum size; until then lines go
// to the file open, which may meanwhile have been rolled over by another run,
// renamed or removed. A link put in its place is found at the next look.
class RollingLogFile
{
public:
    RollingLogFile(const QString &path, qint64 maximumSize, int backupCount);
    ~RollingLogFile();

    // Opens the file for appending, making it and its folder when they are
    // missing; false, with errorString(), when it cannot be written.
    bool open();
    // Writes bytes at the end of the file, opening it first when it is not
    // open or its path is found to name another file now; false, with
    // errorString(), when they could not be written whole, in which case none
    // of them stays in the file.
    bool append(const QByteArray &bytes);
    void close();
    QString errorString() const;

private:
    Q_DISABLE_COPY(RollingLogFile)

    QString backupPath(int index) const;
    bool backupsAreRegularFiles();
    bool restrictBackups();
    bool isTimeToLook(qint64 adding) const;
    bool isStillOpenAtPath();
    bool rollOver();
    bool moveIntoBackups();
    bool fail(const QString &what);

    const QString path;
    const qint64 maximumSize;
    const int backupCount;
    int fd = -1;
    qint64 size = 0;
    QDeadlineTimer nextLook;
    QString error;
};
