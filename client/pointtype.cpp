/*
 * Converts point kinds to and from the server's type numbers and gives each kind a name. Kinds 3
 * through 18 share the server's numbering, and server 1 maps to FenClient. nameOf reads the names
 * table, which is indexed by kind.
 */
#include "client/pointtype.h"

#include <QtGlobal>

#include <iterator>

namespace {

// Indexed by kind; 0 is no kind and names nothing the views show.
const char *const kindNames[] = {
    "Other",
    QT_TRANSLATE_NOOP("QObject", "Unknow"),
    QT_TRANSLATE_NOOP("QObject", "Fen client"),
    QT_TRANSLATE_NOOP("QObject", "Java mobile"),
    QT_TRANSLATE_NOOP("QObject", "Android"),
    QT_TRANSLATE_NOOP("QObject", "POS"),
    QT_TRANSLATE_NOOP("QObject", "Gate"),
    QT_TRANSLATE_NOOP("QObject", "Cashin"),
    QT_TRANSLATE_NOOP("QObject", "Pay pad"),
    QT_TRANSLATE_NOOP("QObject", "Pay pad android"),
    QT_TRANSLATE_NOOP("QObject", "Gate cashin"),
    QT_TRANSLATE_NOOP("QObject", "Gate internet cashin"),
    QT_TRANSLATE_NOOP("QObject", "Admin"),
    QT_TRANSLATE_NOOP("QObject", "Sub point"),
    QT_TRANSLATE_NOOP("QObject", "Virtual client"),
    QT_TRANSLATE_NOOP("QObject", "Virtual cashin"),
    QT_TRANSLATE_NOOP("QObject", "POS SA"),
    QT_TRANSLATE_NOOP("QObject", "Web seller"),
    QT_TRANSLATE_NOOP("QObject", "Virtual client"),
};

// The server's number for FenClient. The server's 2 lies outside the shared range, so it falls to
// Unknow.
const int fenClientServerId = 1;
// The range runs from 3 to 18, and within it a kind and its server number are equal.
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

// Example: Pos (5) gives 5, FenClient (2) gives 1, and Unknow (1) gives -1.
int PointType::toServerId(Type type)
{
    if (type == FenClient)
        return fenClientServerId;
    if (isSharedId(type))
        return type;
    return -1;
}

bool PointType::isListed(Type type)
{
    return type != Admin;
}

const char *PointType::nameOf(int type)
{
    // The table has 19 entries, so kind 18 is the last index; 19 or -1 return null.
    if (type < 0 || type >= int(std::size(kindNames)))
        return nullptr;
    return kindNames[type];
}
