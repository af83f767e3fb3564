#ifndef PLATFORM_DATA_POINTLIST_H
#define PLATFORM_DATA_POINTLIST_H

#include "client/ipointlist.h"
#include "platform/data/data_export.h"
#include "platform/data/pointitem.h"

#include <memory>
#include <vector>

// The points of one page in the order they were added; owns its items.
class DATA_EXPORT PointList : public IPointList
{
public:
    IPointItem *addPoint(int id, const QString &title, bool active, const AddressRecord &address,
        PointSerialType serial, PointType::Type type) override;
    IPointItem *item(int index) override;
    int count() const override;

private:
    std::vector<std::unique_ptr<PointItem>> m_items;
};

#endif
