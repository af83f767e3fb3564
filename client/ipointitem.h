#ifndef CLIENT_IPOINTITEM_H
#define CLIENT_IPOINTITEM_H

#include "client/istagepoint.h"
#include "client/istageuser.h"
#include "client/signaturetype.h"

#include <QString>

// One point of a point list with its users. The item owns the stage point
// and the stage users it hands out.
class IPointItem
{
public:
    virtual ~IPointItem() = default;

    virtual IStagePoint *point() = 0;
    virtual int userCount() const = 0;
    // Null when index is out of range.
    virtual IStageUser *user(int index) = 0;
    // Keeps copies of login and name.
    virtual void addUser(
        const QString &login, const QString &name, bool active, SignatureType::Type type)
        = 0;
};

#endif
