#pragma once

#include <QDir>

class DataFolder;

// The folder of one point's users: "keys/p<id>_<title>" in the data folder.
class PointFolder : public QDir
{
public:
    PointFolder(const DataFolder &dataFolder, int pointId, const QString &pointTitle);
};
