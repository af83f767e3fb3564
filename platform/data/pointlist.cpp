/*
 * Stores points in the order added and hands out raw pointers. These stay valid while the list
 * lives, since each item sits behind its own unique_ptr.
 */
#include "platform/data/pointlist.h"

IPointItem *PointList::addPoint(int id, const QString &title, bool active,
    const AddressRecord &address, PointSerialType serial, PointType::Type type)
{
    m_items.push_back(std::make_unique<PointItem>(id, title, active, address, serial, type));
    // Returned so the caller can add users to the new point right away.
    return m_items.back().get();
}

IPointItem *PointList::item(int index)
{
    // An index out of range gives null.
    if (index < 0 || index >= count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

int PointList::count() const
{
    return static_cast<int>(m_items.size());
}
