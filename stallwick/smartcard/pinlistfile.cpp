#include "stallwick/smartcard/pinlistfile.h"

#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/wholeappend.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray frame(33, '-');

QByteArray line(const QString &text)
{
    return text.toUtf8() + "\r\n";
}

// Under the list's lock, so that what a failed append cuts off again is its own
// part alone, and synced, so that an entry reported written is on the disk.
bool appendSynced(int fd, const QByteArray &bytes, QString &reason)
{
    struct stat status = {};
    if (!WholeAppend::lock(fd, reason))
        return false;
    if (::fstat(fd, &status) != 0) {
        reason = WholeAppend::systemError(errno);
        return false;
    }
    qint64 size = status.st_size;
    if (!WholeAppend::append(fd, bytes, size, reason))
        return false;
    if (::fsync(fd) == 0)
        return true;
    reason = WholeAppend::systemError(errno);
    if (::ftruncate(fd, status.st_size) != 0) {
        // Nothing more can be done: the failure is reported all the same.
    }
    return false;
}

} // namespace

QString PinListFile::errorString() const
{
    return m_error;
}

bool PinListFile::fail(const QString &error)
{
    m_error = error;
    return false;
}

// Created owner-only, and made owner-only when it was not. A symbolic link in
// its place is refused, so that no other file is written through it.
bool PinListFile::open(const QString &path)
{
    m_path = path;
    if (!makeOwnerOnlyPath(QFileInfo(path).absolutePath()))
        return fail(tr("The folder of the PIN list \"%1\" cannot be made").arg(path));
    const int fd = Keysmith::openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW);
    if (fd < 0)
        return fail(tr("The PIN list \"%1\" cannot be opened").arg(path));
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::close(fd);
        return fail(tr("The PIN list \"%1\" cannot be made owner-only").arg(path));
    }
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(tr("The PIN list \"%1\" cannot be opened").arg(path));
    }
    return true;
}

QByteArray PinListFile::entry(const CardUserData &data, const QDateTime &date)
{
    return frame + "\r\n"
        + line(QStringLiteral("Date:\t\t") + date.toString(QStringLiteral("yyyy-MM-dd hh:mm")))
        + line(QStringLiteral("Point ID:\t") + data.pointId)
        + line(QStringLiteral("Login:\t") + data.login)
        + line(QStringLiteral("PIN:\t\t") + data.pin) + frame + "\r\n";
}

// An entry that cannot be written whole leaves nothing of itself in the list.
// The reason, the system's, is English whatever the language of the program.
bool PinListFile::append(const CardUserData &data)
{
    QString reason = QStringLiteral("it is not open");
    const bool written = m_file.isOpen()
        && appendSynced(m_file.handle(), entry(data, QDateTime::currentDateTime()), reason);
    m_file.close();
    if (!written)
        return fail(tr("The PIN list \"%1\" cannot be written: %2").arg(m_path, reason));
    return true;
}
