#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Files and folders that hold secrets (keys, passwords) are readable by their
// owner only.

// Writes data to path atomically, mode 0600: an existing file is replaced only
// once the new content is complete.
bool writeOwnerOnlyFile(const QString &path, const QByteArray &data);

// Creates the folder and every missing parent, each new one with mode 0700.
// Folders that exist already keep their mode.
bool makeOwnerOnlyPath(const QString &folder);

// Sets mode 0600 on an existing file.
bool restrictToOwner(const QString &path);

// Whether path, with "." and ".." resolved and the links of its existing part
// followed, lies inside folder.
bool isInsideFolder(const QString &path, const QString &folder);

// Opens path with the open(2) flags given and returns the descriptor, -1 on
// failure. Anything but a regular file (a FIFO, a device, a folder) is refused
// before it is opened, and the open never waits, so that a file swapped for a
// FIFO meanwhile is refused too instead of blocking. A file created here gets
// mode 0600.
int openRegularFile(const QString &path, int flags);

// The same for reading through file, which then owns the descriptor.
bool openRegularFileToRead(const QString &path, QFile &file);
