#pragma once

#include "includerules.h"

#include <QString>
#include <QStringList>

// Reads the #include lines of every source of a tree outside tests/, bench/,
// build folders and hidden folders, quoted ones and angle-bracket ones of the
// tree's own folders, and names each one that its rules do not allow as
// "file:line: ...".
class IncludeChecker
{
public:
    IncludeChecker(const QString &root, const IncludeRules &rules);

    QStringList violations() const;

private:
    QStringList sources() const;
    QStringList violationsIn(const QString &source) const;
    bool namesOwnFolder(const QString &include) const;
    // written: the include as it stands, with its quotes or angle brackets.
    QString violation(const QString &source, const QString &include, const QString &written) const;
    // The included file relative to the root, or empty when it is not found.
    QString resolve(const QString &source, const QString &include) const;
    QString fileNamed(const QString &name) const;

    QString root;
    IncludeRules rules;
};
