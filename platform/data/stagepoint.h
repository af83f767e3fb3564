/*
 * Declares the editable point with one StageValue per field, reached through the IStagePoint
 * interface.
 */
#ifndef PLATFORM_DATA_STAGEPOINT_H
#define PLATFORM_DATA_STAGEPOINT_H

#include "client/istagepoint.h"
#include "platform/data/data_export.h"
#include "platform/data/stagevalue.h"

// An editable point. A new point has id 0, no kind and no device link.
class DATA_EXPORT StagePoint : public IStagePoint
{
public:
    StagePoint();
    StagePoint(int id, const QString &title, bool active, const AddressRecord &address,
        PointSerialType serial, PointType::Type type);

    // The returned pointers live as long as the point; callers do not own them.
    IStageValue<int> *id() override;
    IStageValue<QString> *title() override;
    IStageValue<bool> *active() override;
    IStageValue<AddressRecord> *address() override;
    IStageValue<PointSerialType> *serialType() override;
    IStageValue<PointType::Type> *type() override;

private:
    // Each field starts unedited, holding the constructor's value, so isChanged is false until
    // setNewValue is called.
    StageValue<int> m_id;
    StageValue<QString> m_title;
    StageValue<bool> m_active;
    StageValue<AddressRecord> m_address;
    StageValue<PointSerialType> m_serialType;
    StageValue<PointType::Type> m_type;
};

#endif
