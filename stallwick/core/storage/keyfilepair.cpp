/*
 * Derives the names of a new key's files. stemOf() cuts a path at its key file ending,
 * markedPath() puts a mark there, and named() builds a pair's final and waiting paths from these.
 * isWaitingName() recognizes a waiting name with any mark.
 */
#include "stallwick/core/storage/keyfilepair.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The endings of the files the program writes keys to; a file of another
// name has its last suffix as its ending.
QString endingOf(const QString &fileName)
{
    // Known double endings win over the last suffix: "agent_ivan.private.key" has the stem
    // "agent_ivan", but "a.b.der" ends in ".der".
    for (const char *ending : { ".private.key", ".public.key", ".private.pem", ".public.pem" }) {
        if (fileName.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return fileName.right(int(qstrlen(ending)));
    }
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // dot > 0 leaves a name such as ".key" without an ending.
    return dot > 0 ? fileName.mid(dot) : QString();
}

} // namespace

KeyFilePair KeyFilePair::named(
    int kind, const QString &privatePath, const QString &publicPath, const QString &mark)
{
    return { kind, privatePath, publicPath, markedPath(privatePath, mark),
        markedPath(publicPath, mark) };
}

QString KeyFilePair::markedPath(const QString &path, const QString &mark)
{
    return stemOf(path) + mark + path.right(path.size() - stemOf(path).size());
}

QString KeyFilePair::stemOf(const QString &path)
{
    return path.left(path.size() - endingOf(QFileInfo(path).fileName()).size());
}

QString KeyFilePair::mark(int number)
{
    const QString base = QStringLiteral(".unconfirmed");
    // mark(0) and mark(1) give ".unconfirmed", mark(3) gives ".unconfirmed3".
    return number < 2 ? base : base + QString::number(number);
}

bool KeyFilePair::isWaitingName(const QString &path, const QString &finalPath)
{
    const QString ending = finalPath.mid(stemOf(finalPath).size());
    const QString start = stemOf(finalPath) + mark(1);
    if (!path.startsWith(start) || !path.endsWith(ending)
        || path.size() < start.size() + ending.size())
        return false;
    // Only digits, or none, may stand between the plain mark and the ending, so
    // ".unconfirmed.private.key" and ".unconfirmed2.private.key" both match.
    const QString number = path.mid(start.size(), path.size() - start.size() - ending.size());
    return std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); });
}

QStringList KeyFilePair::unconfirmedPaths() const
{
    return { unconfirmedPrivatePath, unconfirmedPublicPath };
}
