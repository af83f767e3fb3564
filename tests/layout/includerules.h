#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The include direction of the source tree: for each folder, the folders its
// sources may include besides their own, read from a rules file of lines
// "folder: other/folder another/folder" ('#' starts a comment).
class IncludeRules
{
public:
    // Empty rules and the reason in error() when the file cannot be read or a
    // line is not of the form above.
    static IncludeRules read(const QString &path);

    QString error() const { return readError; }
    bool isEmpty() const { return allowed.isEmpty(); }

    // The folders with a rule, in the file's order.
    QStringList folders() const { return order; }
    QStringList allowedFrom(const QString &folder) const { return allowed.value(folder); }

    // The deepest folder with a rule, or named as allowed, that holds the
    // path (relative to the root); empty when none does.
    QString folderOf(const QString &path) const;
    bool mayInclude(const QString &from, const QString &to) const;

private:
    QMap<QString, QStringList> allowed;
    QStringList order;
    QStringList known;
    QString readError;
};
