/*
 * Returns a new empty PointList on each call, and the caller takes ownership of it.
 */
#include "platform/data/standardpointlistcreater.h"

#include "platform/data/pointlist.h"

IPointList *StandardPointListCreater::create()
{
    return new PointList;
}
