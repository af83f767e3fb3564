#include "stallwick/smartcard/pinlistfile.h"

#include "stallwick/core/storage/ownerfiles.h"

#include <QDateTime>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray frame(33, '-');

QByteArray line(const QString &text)
{
    return text.toUtf8() + "\r\n";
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

bool PinListFile::append(const CardUserData &data)
{
    const QByteArray bytes = entry(data, QDateTime::currentDateTime());
    if (!m_file.isOpen() || m_file.write(bytes) != bytes.size() || !m_file.flush())
        return fail(tr("The PIN list \"%1\" cannot be written").arg(m_path));
    m_file.close();
    return true;
}
