#ifndef PANELRY_ICONCREATER_H
#define PANELRY_ICONCREATER_H

#include "panelry/panelry_export.h"

#include <QIcon>
#include <QString>

// Builds icons from the images of the current icon theme: the theme folder
// "<first search path>/<theme name>/apps/" holds "<name>-<mode>-<state>.png".
class PANELRY_EXPORT IconCreater
{
public:
    static QIcon create(const QString &name, bool withOff);
};

#endif // PANELRY_ICONCREATER_H
