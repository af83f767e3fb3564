/*
 * Builds editable points whose fields are StageValue members. Each accessor returns a member's
 * address, so edits through it change the point itself.
 */
#include "platform/data/stagepoint.h"

namespace {

const PointType::Type noKind = static_cast<PointType::Type>(0);

} // namespace

// A new point: id 0, empty title, inactive, default address, serial type Other and the kind below.
StagePoint::StagePoint()
    : StagePoint(0, QString(), false, AddressRecord(), PointSerialType::Other, noKind)
{ }

StagePoint::StagePoint(int id, const QString &title, bool active, const AddressRecord &address,
    PointSerialType serial, PointType::Type type)
    : m_id(id)
    , m_title(title)
    , m_active(active)
    , m_address(address)
    , m_serialType(serial)
    , m_type(type)
{ }

IStageValue<int> *StagePoint::id()
{
    return &m_id;
}

IStageValue<QString> *StagePoint::title()
{
    return &m_title;
}

IStageValue<bool> *StagePoint::active()
{
    return &m_active;
}

IStageValue<AddressRecord> *StagePoint::address()
{
    return &m_address;
}

IStageValue<PointSerialType> *StagePoint::serialType()
{
    return &m_serialType;
}

IStageValue<PointType::Type> *StagePoint::type()
{
    return &m_type;
}
