#include "client/dealer.h"
#include "client/ipointlist.h"
#include "client/istagepoint.h"
#include "client/istageuser.h"
#include "client/locality.h"
#include "client/locationtypemap.h"
#include "client/pointserialtype.h"
#include "client/pointtype.h"
#include "client/reply.h"
#include "client/signaturetype.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaType>

namespace {

// The client's signals may cross threads through queued connections, which
// need every argument type known to the meta-type system by the name the
// signal declares.
void registerClientMetaTypes()
{
    qRegisterMetaType<Reply>("Reply");
    qRegisterMetaType<Dealer>("Dealer");
    qRegisterMetaType<Locality>("Locality");
    qRegisterMetaType<QList<Locality>>("QList<Locality>");
    qRegisterMetaType<AddressRecord>("AddressRecord");
    qRegisterMetaType<PointSerialType>("PointSerialType");
    qRegisterMetaType<PointType>("PointType");
    qRegisterMetaType<PointType::Type>("PointType::Type");
    qRegisterMetaType<SignatureType::Type>("SignatureType::Type");
    qRegisterMetaType<LocationTypeMap>("LocationTypeMap");
    qRegisterMetaType<PointTypeMap>("PointTypeMap");
    qRegisterMetaType<SignatureTypeMap>("SignatureTypeMap");
    qRegisterMetaType<IPointList *>("IPointList*");
    qRegisterMetaType<IStagePoint *>("IStagePoint*");
    qRegisterMetaType<IStageUser *>("IStageUser*");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerClientMetaTypes)
