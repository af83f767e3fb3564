#pragma once

#include <QByteArray>
#include <QString>

// Appending to files that must never end in part of what was appended, and
// that other runs of the program may append to at the same time: the program's
// log and the PIN list.
namespace WholeAppend {

// Takes the exclusive lock of the file open at fd. Another run holds it only
// while it appends or renames, so the wait is short; after a second, or on any
// other error, false with the reason in error. Closing fd releases the lock.
bool lock(int fd, QString &error);

// Appends bytes to the file open at fd for appending, whose size is size. When
// they cannot all be written, what was written of them is cut off again, so
// that the file never ends in part of them: false then, with the reason in
// error. size becomes the file's size after.
bool append(int fd, const QByteArray &bytes, qint64 &size, QString &error);

// The C library's English text of the error number and the number's name, such as "No space
// left on device (ENOSPC)", whatever the locale.
QString systemError(int number);

} // namespace WholeAppend
