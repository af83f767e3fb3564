#include "stallwick/core/pointfolder.h"

#include "stallwick/core/datafolder.h"
#include "stallwick/core/pathnames.h"

PointFolder::PointFolder(const DataFolder &dataFolder, int pointId, const QString &pointTitle)
    : QDir(QStringLiteral("%1/keys/p%2_%3")
               .arg(dataFolder.absolutePath(), QString::number(pointId), cleanName(pointTitle)))
{ }
