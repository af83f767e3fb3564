/*
 * Turns a failed write's path and error number into a reason for the operator. reasonSource maps
 * common error numbers to source texts that are only marked for translation. reason() translates
 * such a text in the FileFailure context, and names any other number by its symbol or number.
 */
#include "stallwick/core/storage/filefailure.h"

#include <cerrno>
#include <cstring>

namespace {

const char *reasonSource(int error)
{
    // Some numbers share a text, as EACCES and EPERM; nullptr leaves the wording to reason().
    switch (error) {
    case ENOSPC:
        return QT_TRANSLATE_NOOP("FileFailure", "The disk is full.");
    case EDQUOT:
        return QT_TRANSLATE_NOOP("FileFailure", "The user's disk quota is used up.");
    case EACCES:
    case EPERM:
        return QT_TRANSLATE_NOOP(
            "FileFailure", "Access is denied: the folder or the file may not be written.");
    case EROFS:
        return QT_TRANSLATE_NOOP("FileFailure", "The disk can only be read.");
    case EFBIG:
        return QT_TRANSLATE_NOOP("FileFailure", "The file would be larger than the system allows.");
    case EIO:
        return QT_TRANSLATE_NOOP("FileFailure", "The disk reported a read or write error.");
    case ENAMETOOLONG:
        return QT_TRANSLATE_NOOP("FileFailure", "The file name is too long.");
    case ENOENT:
        return QT_TRANSLATE_NOOP("FileFailure", "The folder does not exist.");
    case ENOTDIR:
        return QT_TRANSLATE_NOOP("FileFailure", "A part of the path is a file, not a folder.");
    case EISDIR:
        return QT_TRANSLATE_NOOP("FileFailure", "A folder of that name is in the way.");
    case EEXIST:
        return QT_TRANSLATE_NOOP("FileFailure", "A file of that name is in the way.");
    case ELOOP:
        return QT_TRANSLATE_NOOP("FileFailure", "The path leads through a symbolic link.");
    case EMFILE:
    case ENFILE:
        return QT_TRANSLATE_NOOP("FileFailure", "Too many files are open.");
    case ENOMEM:
        return QT_TRANSLATE_NOOP("FileFailure", "There is not enough memory.");
    default:
        return nullptr;
    }
}

// The error number's symbolic name (EBUSY), which reads the same in every
// language; the number where the C library has no name for it.
QString errorName(int error)
{
    // strerrorname_np, a GNU C library extension, gives nullptr for a number it has no name for.
    const char *name = ::strerrorname_np(error);
    return name ? QString::fromLatin1(name) : QString::number(error);
}

} // namespace

FileFailure::FileFailure(const QString &path, int error) : filePath(path), errorNumber(error) { }

bool FileFailure::isEmpty() const
{
    return filePath.isEmpty();
}

QString FileFailure::path() const
{
    return filePath;
}

QString FileFailure::reason() const
{
    // QT_TRANSLATE_NOOP only marked the text; the lookup happens here, in the language loaded at
    // call time.
    if (const char *source = reasonSource(errorNumber))
        return QCoreApplication::translate("FileFailure", source);
    // Zero, the default error number, gets its own text rather than a name.
    if (errorNumber == 0)
        return tr("The system gave no reason.");
    return tr("The system reported the error %1.").arg(errorName(errorNumber));
}
