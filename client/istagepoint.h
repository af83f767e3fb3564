#ifndef CLIENT_ISTAGEPOINT_H
#define CLIENT_ISTAGEPOINT_H

#include "client/addressrecord.h"
#include "client/istagevalue.h"
#include "client/pointserialtype.h"
#include "client/pointtype.h"

#include <QMetaType>
#include <QString>

// An editable point. Each field is a stage value owned by the stage point.
class IStagePoint
{
public:
    virtual ~IStagePoint() = default;

    virtual IStageValue<int> *id() = 0;
    virtual IStageValue<QString> *title() = 0;
    virtual IStageValue<bool> *active() = 0;
    virtual IStageValue<AddressRecord> *address() = 0;
    virtual IStageValue<PointSerialType> *serialType() = 0;
    virtual IStageValue<PointType::Type> *type() = 0;
};

Q_DECLARE_METATYPE(IStagePoint *)

#endif
