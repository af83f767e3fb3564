#pragma once

#include "dealerserver.h"
#include "testhome.h"

#include <QFile>
#include <QString>

#include <unistd.h>

// Operator key files as a damaged disk or a slip of the operator leaves them:
// the seeded operator's key whole, or a file at path that holds no key that
// can sign. Kinds: "empty", "cut short", "public half", "unreadable". True
// when the file was made.
namespace OperatorKeyFiles {

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool makeUsable(const QString &path)
{
    const QByteArray key = readFileBytes(DealerServer::operatorKeyPath());
    return !key.isEmpty() && writeBytes(path, key);
}

// Root reads a file of any mode; a link to the process's own memory file,
// whose read at the start fails for everyone, stands in for it there.
inline bool makeUnreadable(const QString &path)
{
    if (::geteuid() == 0) {
        QFile::remove(path);
        return QFile::link(QStringLiteral("/proc/self/mem"), path);
    }
    return makeUsable(path) && QFile::setPermissions(path, QFileDevice::Permissions());
}

inline bool makeUnusable(const QString &kind, const QString &path)
{
    const QByteArray key = readFileBytes(DealerServer::operatorKeyPath());
    const QByteArray publicHalf
        = readFileBytes(QString(DealerServer::operatorKeyPath())
                            .replace(QStringLiteral(".private."), QStringLiteral(".public.")));
    if (kind == QLatin1String("empty"))
        return writeBytes(path, QByteArray(""));
    if (kind == QLatin1String("cut short"))
        return !key.isEmpty() && writeBytes(path, key.left(key.size() / 2));
    if (kind == QLatin1String("public half"))
        return !publicHalf.isEmpty() && writeBytes(path, publicHalf);
    if (kind == QLatin1String("unreadable"))
        return makeUnreadable(path);
    return false;
}

} // namespace OperatorKeyFiles
