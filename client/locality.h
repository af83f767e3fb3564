#ifndef CLIENT_LOCALITY_H
#define CLIENT_LOCALITY_H

#include <QMetaType>
#include <QString>

// One hit of a locality search.
struct Locality
{
    QString code;
    QString region;
    QString locality;
};

Q_DECLARE_METATYPE(Locality)

#endif
