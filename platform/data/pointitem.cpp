/*
 * Holds one point and the users added to it. Each user keeps a pointer to the item's own point,
 * valid for the item's lifetime.
 */
#include "platform/data/pointitem.h"

PointItem::PointItem(int id, const QString &title, bool active, const AddressRecord &address,
    PointSerialType serial, PointType::Type type)
    : m_point(id, title, active, address, serial, type)
{ }

IStagePoint *PointItem::point()
{
    return &m_point;
}

int PointItem::userCount() const
{
    return static_cast<int>(m_users.size());
}

IStageUser *PointItem::user(int index)
{
    // An index out of range gives null rather than failing.
    if (index < 0 || index >= userCount())
        return nullptr;
    return m_users[static_cast<size_t>(index)].get();
}

void PointItem::addUser(
    const QString &login, const QString &name, bool active, SignatureType::Type type)
{
    // Each user borrows &m_point. The unique_ptr keeps every user's address stable when the vector
    // grows.
    m_users.push_back(std::make_unique<StageUser>(&m_point, login, name, active, type));
}
