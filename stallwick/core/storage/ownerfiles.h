#pragma once

// Files are opened through Keysmith::openRegularFile, which the folders that build on this one
// reach through here.
#include "keysmith/regularfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Files and folders that hold secrets (keys, passwords) are readable by their
// owner only.

// Writes data to path whole, mode 0600: true only when every byte is on disk.
// On failure path is left as it was; an existing file is never replaced by an
// empty or cut one.
bool writeOwnerOnlyFile(const QString &path, const QByteArray &data);
// The same; on failure error holds the system's error number of the step that
// failed.
bool writeOwnerOnlyFile(const QString &path, const QByteArray &data, int &error);

// Creates the folder and every missing parent, each new one with mode 0700.
// Folders that exist already keep their mode.
bool makeOwnerOnlyPath(const QString &folder);
// The same; the folders it made are appended to created, the outermost first,
// and error holds the system's error number when it fails.
bool makeOwnerOnlyPath(const QString &folder, QStringList &created, int &error);

// Removes those of the folders that are empty, the innermost first: what a
// write that came to nothing leaves behind.
void removeEmptyFolders(const QStringList &folders);

// Syncs the folder's entries to disk, so that a rename or a new file in it
// outlasts a crash; true also where the file system cannot sync a folder.
bool syncFolder(const QString &folder);

// Sets mode 0600 on an existing file.
bool restrictToOwner(const QString &path);

// Whether anything is at path, a dangling symbolic link included: a name is
// free for a new file only where there is nothing.
bool existsOrLinks(const QString &path);

// Whether path, with "." and ".." resolved and the links of its existing part
// followed, lies inside folder.
bool isInsideFolder(const QString &path, const QString &folder);
