#ifndef PLATFORM_LEDGERPANE_IPOINTLISTVIEW_H
#define PLATFORM_LEDGERPANE_IPOINTLISTVIEW_H

#include "client/ipointlist.h"
#include "client/istagepoint.h"
#include "client/istageuser.h"
#include "client/locality.h"
#include "client/locationtypemap.h"
#include "platform/ledgerpane/ledgerpane_export.h"
#include "platform/ledgerpane/ledgerpaneconfigv2.h"
#include "platform/ledgerpane/ledgerpanesignaler.h"

#include <QList>

class QWidget;

// The point list view as its owner drives it: configured once, fed with
// point lists, told the result of every request its signals started.
//
// The view borrows the configuration and every list; a new list replaces
// every pointer into the previous one and closes a form of it. Until a
// configuration is set, addPoint does nothing. The view owns signaler and
// deletes it.
class LEDGERPANE_EXPORT IPointListView
{
public:
    IPointListView();
    virtual ~IPointListView();

    virtual QWidget *widget() = 0;
    virtual void setConfig(LedgerpaneConfigV2 *config) = 0;
    virtual void setPointList(IPointList *pointList) = 0;
    virtual void setLocationTypes(const LocationTypeMap &types) = 0;
    virtual void addPoint() = 0;
    virtual void onPointCreated(IStagePoint *point, bool ok) = 0;
    virtual void onPointUpdated(IStagePoint *point, bool ok) = 0;
    virtual void onUserCreated(IStageUser *user, bool ok) = 0;
    virtual void onUserUpdated(IStageUser *user, bool ok) = 0;
    // The user's request was never sent (its key files could not be
    // written): the form stays, saying so.
    virtual void onUserNotSent(IStageUser *user) = 0;
    virtual void setLocalities(const QList<Locality> &localities) = 0;

    LedgerpaneSignaler *signaler;

private:
    Q_DISABLE_COPY(IPointListView)
};

#endif
