#include "includechecker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {

const QStringList sourceSuffixes = {QStringLiteral("h"), QStringLiteral("hpp"),
                                    QStringLiteral("c"), QStringLiteral("cc"),
                                    QStringLiteral("cpp"), QStringLiteral("cxx")};

bool isOutsideTheCheck(const QString &relativePath)
{
    const QString top = relativePath.section(QLatin1Char('/'), 0, 0);
    return top == QLatin1String("tests") || top == QLatin1String("bench")
           || top.startsWith(QLatin1String("build")) || top.startsWith(QLatin1Char('.'));
}

// Files that the build writes beside a source: forms and meta-object code.
bool isGenerated(const QString &include)
{
    return include.startsWith(QLatin1String("ui_")) || include.startsWith(QLatin1String("moc_"))
           || include.endsWith(QLatin1String(".moc"));
}

} // namespace

IncludeChecker::IncludeChecker(const QString &root, const IncludeRules &rules)
    : root(QDir(root).absolutePath()), rules(rules)
{
}

QStringList IncludeChecker::violations() const
{
    QStringList found;
    for (const QString &source : sources())
        found += violationsIn(source);
    return found;
}

QStringList IncludeChecker::sources() const
{
    QStringList found;
    const QDir top(root);
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = top.relativeFilePath(it.next());
        if (!isOutsideTheCheck(relative) && sourceSuffixes.contains(it.fileInfo().suffix()))
            found << relative;
    }
    found.sort();
    return found;
}

QStringList IncludeChecker::violationsIn(const QString &source) const
{
    static const QRegularExpression includeLine(
        QStringLiteral("^\\s*#\\s*include\\s*(\"([^\"]+)\"|<([^>]+)>)"));
    QStringList found;
    QFile file(QDir(root).filePath(source));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("%1: cannot be read").arg(source)};
    QTextStream in(&file);
    for (int lineNumber = 1; !in.atEnd(); ++lineNumber) {
        const QRegularExpressionMatch match = includeLine.match(in.readLine());
        if (!match.hasMatch())
            continue;
        const bool angled = match.capturedLength(3) > 0;
        const QString include = match.captured(angled ? 3 : 2);
        if (angled && !namesOwnFolder(include))
            continue;
        const QString problem = violation(source, include, match.captured(1));
        if (!problem.isEmpty())
            found << QStringLiteral("%1:%2: %3").arg(source).arg(lineNumber).arg(problem);
    }
    return found;
}

// An angle-bracket include is the project's own when its first part is a
// folder at the top of the tree; system and Qt headers are not.
bool IncludeChecker::namesOwnFolder(const QString &include) const
{
    const QString top = include.section(QLatin1Char('/'), 0, 0);
    return include.contains(QLatin1Char('/')) && QFileInfo(QDir(root).filePath(top)).isDir();
}

QString IncludeChecker::violation(
    const QString &source, const QString &include, const QString &written) const
{
    const QString from = rules.folderOf(source);
    if (from.isEmpty())
        return QStringLiteral("its folder has no include rule");
    if (isGenerated(include))
        return QString();
    const QString target = resolve(source, include);
    if (target.isEmpty())
        return QStringLiteral("%1 is not found").arg(written);
    const QString to = rules.folderOf(target);
    if (to.isEmpty())
        return QStringLiteral("%1 lies in a folder without a rule").arg(written);
    if (rules.mayInclude(from, to))
        return QString();
    const QStringList allowed = rules.allowedFrom(from);
    return QStringLiteral("%1 is in %2/, which %3/ may not include (it may include %4)")
        .arg(written, to, from,
             allowed.isEmpty() ? QStringLiteral("only its own folder")
                               : allowed.join(QStringLiteral("/, ")) + QLatin1Char('/'));
}

QString IncludeChecker::resolve(const QString &source, const QString &include) const
{
    const QDir top(root);
    const QString besideSource =
        QDir::cleanPath(QFileInfo(source).path() + QLatin1Char('/') + include);
    if (QFileInfo::exists(top.filePath(besideSource)))
        return besideSource;
    if (include.contains(QLatin1Char('/')))
        return QFileInfo::exists(top.filePath(include)) ? QDir::cleanPath(include) : QString();
    return fileNamed(include);
}

// A bare name that is not beside its source comes from another folder's
// include path: the one file of that name in the tree.
QString IncludeChecker::fileNamed(const QString &name) const
{
    QStringList found;
    const QDir top(root);
    QDirIterator it(root, {name}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = top.relativeFilePath(it.next());
        if (!relative.startsWith(QLatin1String("build")))
            found << relative;
    }
    return found.size() == 1 ? found.first() : QString();
}
