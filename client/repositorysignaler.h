/*
 * Declares the signals by which a repository hands back its results. Each load or change answers
 * on its own signal, most with a Reply that carries success and error text.
 */
#ifndef CLIENT_REPOSITORYSIGNALER_H
#define CLIENT_REPOSITORYSIGNALER_H

#include "client/client_export.h"
#include "client/dealer.h"
#include "client/ipointlist.h"
#include "client/istagepoint.h"
#include "client/istageuser.h"
#include "client/locality.h"
#include "client/locationtypemap.h"
#include "client/pointtype.h"
#include "client/reply.h"
#include "client/signaturetype.h"

#include <QList>
#include <QObject>

// The signals of IRepository, one per result.
class CLIENT_EXPORT RepositorySignaler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // Queued connections need every argument type registered as a meta-type; clientmetatypes.cpp
    // registers each type used here.
    void dealerDataLoaded(const Dealer &dealer);
    void locationTypesLoaded(const LocationTypeMap &types);
    void pointTypesLoaded(const PointTypeMap &types);
    void signatureTypesLoaded(const SignatureTypeMap &types);
    void dataLoaded(Reply reply);
    // Ownership of pointList passes to the receiver, which deletes it through IPointList.
    void pointListLoaded(IPointList *pointList, int total, const Reply &reply);
    void pointByIdLoaded(IPointList *pointList, const Reply &reply);
    void pointCreated(IStagePoint *point, const Reply &reply);
    void pointUpdated(IStagePoint *point, const Reply &reply);
    void userCreated(IStageUser *user, const Reply &reply);
    void userUpdated(IStageUser *user, const Reply &reply);
    void localitiesLoaded(const QList<Locality> &localities, const Reply &reply);
};

#endif
