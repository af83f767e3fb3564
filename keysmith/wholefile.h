#ifndef KEYSMITH_WHOLEFILE_H
#define KEYSMITH_WHOLEFILE_H

#include "keysmith/keysmith_export.h"

#include <QByteArray>
#include <QString>

namespace Keysmith {

// Who may read a file that writeWholeFile puts in place.
enum class FileAccess {
    OwnerOnly, // mode 0600
    AsUmaskAllows, // mode 0666 less the process's umask
};

// Puts bytes at path whole, or reports failure and leaves path as it was. The bytes go into a new
// file beside path (created exclusively, never through a link, with the mode of access), every
// write is checked, the file is synced to disk and closed, and only then renamed over path, which
// then names the new file even where it was a link; the folder is synced last. On any failure
// before the rename the new file is removed and path is untouched. A failure to sync the folder
// after the rename is reported too: the file is whole, but may not outlast a crash.
//
// The new file is named after path, with ".partial-" and twelve hexadecimal digits appended, and
// is locked while it is written. A process that ends before its rename leaves it behind with the
// bytes it was given, which may be a key or a password: each write first removes from its folder
// the files of that form that no writer holds, and never one that another process is writing.
KEYSMITH_EXPORT bool writeWholeFile(const QString &path, const QByteArray &bytes, FileAccess access);
// The same; on failure error holds the system's error number (errno) of the step that failed.
KEYSMITH_EXPORT bool writeWholeFile(
    const QString &path, const QByteArray &bytes, FileAccess access, int &error);
// Removes what writes cut short by the end of their process left in folder, as the next write
// there would: for a folder whose files a crash left half made and that may see no write soon.
KEYSMITH_EXPORT void removeWriteLeftovers(const QString &folder);

} // namespace Keysmith

#endif // KEYSMITH_WHOLEFILE_H
