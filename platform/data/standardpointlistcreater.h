#ifndef PLATFORM_DATA_STANDARDPOINTLISTCREATER_H
#define PLATFORM_DATA_STANDARDPOINTLISTCREATER_H

#include "client/ipointlistcreater.h"
#include "platform/data/data_export.h"

// Makes empty PointLists for the repository to fill.
class DATA_EXPORT StandardPointListCreater : public IPointListCreater
{
public:
    IPointList *create() override;
};

#endif
