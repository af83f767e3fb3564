#ifndef KEYSMITH_PARTIALFILE_H
#define KEYSMITH_PARTIALFILE_H

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace Keysmith {

// The file that writeWholeFile fills beside its target before it renames it over the target.
// Its name is the target's followed by ".partial-" and twelve random hexadecimal digits, the
// target's name cut short where the whole would pass the folder's limit on a name's length.
// While it is filled and until it is renamed or removed its writer holds an exclusive lock on
// it (flock), so that a partial file nobody holds is the leftover of a writer that ended on
// the way, and removeLeftovers can tell the two apart.
class PartialFile
{
public:
    PartialFile() = default;
    // Removes the file unless it was moved over its target, then lets go of its lock.
    ~PartialFile();

    // Creates the file beside target, exclusively and never through a link, with mode (less
    // the umask), and locks it; false with the system's error number in error when none could
    // be made.
    bool create(const QString &target, mode_t mode, int &error);
    // The descriptor to write through; -1 once closed.
    int descriptor() const;
    // Closes the descriptor written through; the lock stays until the file is moved or removed.
    bool closeDescriptor(int &error);
    // Renames the file over its target.
    bool moveOverTarget(int &error);

    // Removes from folder every partial file that no writer holds, a link or a file of another
    // owner or with other names never. Whatever cannot be removed stays, silently.
    static void removeLeftovers(const QString &folder);
    // Whether name, a name without its folder, has the form of a partial file's name.
    static bool isPartialName(const QByteArray &name);

private:
    Q_DISABLE_COPY(PartialFile)

    bool createLocked(mode_t mode);

    QByteArray target;
    QByteArray name;
    int fd = -1;
    int lock = -1;
    bool moved = false;
};

} // namespace Keysmith

#endif // KEYSMITH_PARTIALFILE_H
