#include "stallwick/smartcard/cardprofile.h"

#include "stallwick/core/storage/ownerfiles.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const roleNames[CardProfile::roleCount] = { "IC", "CARD", "TERM", "RND", "AC1", "AC2",
    "AC3", "AC4", "AC5", "DEBIT", "CREDIT", "INQUIRE", "REVOKE" };

bool isPrintableAscii(const QByteArray &value)
{
    for (char c : value)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

int roleOf(const QByteArray &name)
{
    for (int role = 0; role < CardProfile::roleCount; ++role)
        if (name == roleNames[role])
            return role;
    return -1;
}

} // namespace

QString CardProfile::roleName(Role role)
{
    return QLatin1String(roleNames[role]);
}

QString CardProfile::code(Role role) const
{
    return m_codes[role];
}

QString CardProfile::errorString() const
{
    return m_error;
}

bool CardProfile::load(const QString &path)
{
    *this = CardProfile();
    QByteArray content;
    if (!readFile(path, content) || !parse(content)) {
        const QString error = m_error;
        *this = CardProfile();
        m_error = error;
        return false;
    }
    return true;
}

bool CardProfile::fail(const QString &error)
{
    m_error = error;
    return false;
}

// Owner and mode are taken from the file that was opened, not from its name.
bool CardProfile::readFile(const QString &path, QByteArray &content)
{
    if (path.isEmpty())
        return fail(tr("No card profile is set"));
    QFile file;
    struct stat status = {};
    if (!Keysmith::openRegularFileToRead(path, file) || ::fstat(file.handle(), &status) != 0)
        return fail(tr("The card profile \"%1\" cannot be read").arg(path));
    if (status.st_uid != ::geteuid())
        return fail(tr("The card profile \"%1\" does not belong to this user").arg(path));
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        return fail(
            tr("The card profile \"%1\" is open to other users; make it owner-only (chmod 600)")
                .arg(path));
    content = file.read(maximumFileSize + 1);
    if (content.size() > maximumFileSize)
        return fail(tr("The card profile \"%1\" is larger than 4 KiB").arg(path));
    return true;
}

bool CardProfile::parse(const QByteArray &content)
{
    const QList<QByteArray> lines = content.split('\n');
    for (int i = 0; i < lines.size(); ++i)
        if (!parseLine(i + 1, lines[i]))
            return false;
    for (int role = 0; role < roleCount; ++role)
        if (!m_given[role])
            return fail(tr("The card profile gives no %1").arg(roleName(Role(role))));
    return true;
}

// A line ends in LF or CR LF; the value is everything between "=" and the end.
bool CardProfile::parseLine(int number, const QByteArray &line)
{
    const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
    if (text.isEmpty() || text.startsWith('#'))
        return true;
    const int equals = text.indexOf('=');
    const int role = equals < 0 ? -1 : roleOf(text.left(equals));
    if (role < 0)
        return fail(tr("Line %1 of the card profile names no known role").arg(number));
    if (m_given[role])
        return fail(
            tr("Line %1 of the card profile gives %2 again").arg(number).arg(roleNames[role]));
    const QByteArray value = text.mid(equals + 1);
    if (value.size() != codeLength || !isPrintableAscii(value))
        return fail(tr("Line %1 of the card profile: the value of %2 is not 8 printable ASCII "
                       "characters")
                        .arg(number)
                        .arg(roleNames[role]));
    m_codes[role] = QString::fromLatin1(value);
    m_given[role] = true;
    return true;
}
