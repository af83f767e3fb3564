#ifndef CLIENT_IPOINTLISTCREATER_H
#define CLIENT_IPOINTLISTCREATER_H

#include "client/ipointlist.h"

// Makes the point lists that the repository fills.
class IPointListCreater
{
public:
    virtual ~IPointListCreater() = default;

    // A new, empty list that the caller owns.
    virtual IPointList *create() = 0;
};

#endif
