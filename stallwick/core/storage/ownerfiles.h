#pragma once

// Files are opened through Keysmith::openRegularFile, which the folders that build on this one
// reach through here.
#include "keysmith/regularfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Files and folders that hold secrets (keys, passwords) are readable by their
// owner only.

// Writes data to path whole, mode 0600: true only when every byte is on disk.
// On failure path is left as it was; an existing file is never replaced by an
// empty or cut one.
bool writeOwnerOnlyFile(const QString &path, const QByteArray &data);

// Creates the folder and every missing parent, each new one with mode 0700.
// Folders that exist already keep their mode.
bool makeOwnerOnlyPath(const QString &folder);

// Sets mode 0600 on an existing file.
bool restrictToOwner(const QString &path);

// Whether anything is at path, a dangling symbolic link included: a name is
// free for a new file only where there is nothing.
bool existsOrLinks(const QString &path);

// Whether path, with "." and ".." resolved and the links of its existing part
// followed, lies inside folder.
bool isInsideFolder(const QString &path, const QString &folder);
