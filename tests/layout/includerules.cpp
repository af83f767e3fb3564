#include "includerules.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

IncludeRules IncludeRules::read(const QString &path)
{
    IncludeRules rules;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        rules.readError = QStringLiteral("%1: %2").arg(path, file.errorString());
        return rules;
    }
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        ++lineNumber;
        const QString line = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString folder = line.left(colon).trimmed();
        if (colon <= 0 || folder.contains(QLatin1Char(' ')) || rules.allowed.contains(folder)) {
            rules.readError = QStringLiteral("%1:%2: not a new \"folder: folders\" line")
                                  .arg(path)
                                  .arg(lineNumber);
            return IncludeRules();
        }
        const QStringList targets =
            line.mid(colon + 1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        rules.allowed.insert(folder, targets);
        rules.order.append(folder);
        rules.known << folder << targets;
    }
    if (rules.allowed.isEmpty())
        rules.readError = QStringLiteral("%1: no rules").arg(path);
    return rules;
}

QString IncludeRules::folderOf(const QString &path) const
{
    QString deepest;
    for (const QString &folder : known) {
        const bool holds = path.startsWith(folder + QLatin1Char('/'));
        if (holds && folder.size() > deepest.size())
            deepest = folder;
    }
    return deepest;
}

bool IncludeRules::mayInclude(const QString &from, const QString &to) const
{
    return from == to || allowed.value(from).contains(to);
}
