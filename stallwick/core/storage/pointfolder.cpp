/*
 * Builds the path of one point's folder from the data folder, the point's id and its cleaned
 * title.
 */
#include "stallwick/core/storage/pointfolder.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/pathnames.h"

PointFolder::PointFolder(const DataFolder &dataFolder, int pointId, const QString &pointTitle)
    : QDir(QStringLiteral("%1/keys/p%2_%3")
               .arg(dataFolder.absolutePath(), QString::number(pointId), cleanName(pointTitle)))
{ }
