#ifndef CLIENT_IPOINTLIST_H
#define CLIENT_IPOINTLIST_H

#include "client/addressrecord.h"
#include "client/ipointitem.h"
#include "client/pointserialtype.h"
#include "client/pointtype.h"

#include <QMetaType>
#include <QString>

// A page of points, or the one point found by id. Whoever receives a list
// from the repository owns it and deletes it through this interface.
class IPointList
{
public:
    virtual ~IPointList() = default;

    // Keeps copies of title and address; the list owns the returned item.
    virtual IPointItem *addPoint(int id, const QString &title, bool active,
        const AddressRecord &address, PointSerialType serial, PointType::Type type)
        = 0;
    // Null when index is out of range.
    virtual IPointItem *item(int index) = 0;
    virtual int count() const = 0;
};

Q_DECLARE_METATYPE(IPointList *)

#endif
