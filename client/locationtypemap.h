#ifndef CLIENT_LOCATIONTYPEMAP_H
#define CLIENT_LOCATIONTYPEMAP_H

#include <QMap>
#include <QString>

// Location type id to its title, as the server lists them.
using LocationTypeMap = QMap<QString, QString>;

#endif
