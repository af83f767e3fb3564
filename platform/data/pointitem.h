#ifndef PLATFORM_DATA_POINTITEM_H
#define PLATFORM_DATA_POINTITEM_H

#include "client/ipointitem.h"
#include "platform/data/data_export.h"
#include "platform/data/stagepoint.h"
#include "platform/data/stageuser.h"

#include <memory>
#include <vector>

// One listed point with its users, kept as stage objects so that a view can
// edit them in place; the item owns all of them.
class DATA_EXPORT PointItem : public IPointItem
{
public:
    PointItem(int id, const QString &title, bool active, const AddressRecord &address,
        PointSerialType serial, PointType::Type type);

    IStagePoint *point() override;
    int userCount() const override;
    IStageUser *user(int index) override;
    void addUser(
        const QString &login, const QString &name, bool active, SignatureType::Type type) override;

private:
    StagePoint m_point;
    std::vector<std::unique_ptr<StageUser>> m_users;
};

#endif
