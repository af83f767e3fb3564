#ifndef KEYSMITH_REGULARFILE_H
#define KEYSMITH_REGULARFILE_H

#include "keysmith/keysmith_export.h"

#include <QString>

class QFile;

namespace Keysmith {

// Opens path with the open(2) flags given and returns the descriptor, -1 on failure. Anything but
// a regular file (a FIFO, a device, a folder) is refused before it is opened, and the open never
// waits, so that a file swapped for a FIFO meanwhile is refused too instead of blocking. With
// O_NOFOLLOW among the flags a symbolic link is refused as well, a dangling one included, and its
// target is never touched. A file created here gets mode 0600.
KEYSMITH_EXPORT int openRegularFile(const QString &path, int flags);

// The same for reading through file, which then owns the descriptor.
KEYSMITH_EXPORT bool openRegularFileToRead(const QString &path, QFile &file);

} // namespace Keysmith

#endif // KEYSMITH_REGULARFILE_H
