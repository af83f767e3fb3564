#include "client/pointtype.h"

namespace {

const int fenClientServerId = 1;
const int firstSharedId = PointType::JavaMobile;
const int lastSharedId = PointType::VirtualClientV2;

bool isSharedId(int id)
{
    return id >= firstSharedId && id <= lastSharedId;
}

} // namespace

PointType::Type PointType::fromServerId(int serverId)
{
    if (serverId == fenClientServerId)
        return FenClient;
    if (isSharedId(serverId))
        return static_cast<Type>(serverId);
    return Unknow;
}

int PointType::toServerId(Type type)
{
    if (type == FenClient)
        return fenClientServerId;
    if (isSharedId(type))
        return type;
    return -1;
}
