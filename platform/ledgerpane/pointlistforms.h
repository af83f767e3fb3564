#ifndef PLATFORM_LEDGERPANE_POINTLISTFORMS_H
#define PLATFORM_LEDGERPANE_POINTLISTFORMS_H

#include "client/ipointitem.h"
#include "client/locality.h"
#include "client/locationtypemap.h"
#include "platform/ledgerpane/ledgerpane_export.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class AddressView;
class FormView;
class LedgerpaneConfigV2;
class LedgerpaneSignaler;
class PointView;
class UserView;

// The forms of the point list view and the requests they send.
//
// One form is in front at a time (the address form over its point form),
// and each is announced by viewChanged before it can send anything. A form
// sends one request at a time; the stage object of a request stays valid
// until its result has come. New points and users are stage objects of
// their own, freed back in the event loop once neither a form nor a
// request needs them. Closing a form drops the edits it made to a listed
// point or user. Forms live without a parent, since the main window takes
// them into its overlay; they are held by guarded pointers and only live
// ones are deleted.
class LEDGERPANE_EXPORT PointListForms : public QObject
{
    Q_OBJECT
public:
    PointListForms(LedgerpaneSignaler *signaler, bool addressIgnored, QObject *parent = nullptr);
    ~PointListForms() override;

    void setConfig(const LedgerpaneConfigV2 *config);
    void setLocationTypes(const LocationTypeMap &types);
    void setLocalities(const QList<Locality> &localities);

    void openNewPoint();
    void openPoint(IPointItem *item);
    void openNewUser(IPointItem *item);
    void openUser(IPointItem *item, IStageUser *user, bool switchActive);
    // The listed points are about to go: their forms close, and results of
    // their requests no longer reach a row.
    void dropItems();

    void finishPointRequest(IStagePoint *point, bool ok);
    void finishUserRequest(IStageUser *user, bool ok);
    // The user's request never went out: the form says so, not that the
    // server refused it.
    void finishUnsentUser(IStageUser *user);

signals:
    // A new point was created; the view lists it.
    void pointCreated(IStagePoint *point);
    // A listed point or its users changed.
    void itemChanged(IPointItem *item);
    // The listed point or user whose form is open; both null when none is.
    void formTargetChanged(IPointItem *item, IStageUser *user);

private:
    struct Request
    {
        IStagePoint *point = nullptr;
        IStageUser *user = nullptr;
        IPointItem *item = nullptr;
        bool isNew = false;
        std::shared_ptr<void> owned;
        QPointer<FormView> form;
    };

    bool hasForm() const;
    const PointType *kindOf(IPointItem *item) const;
    void showPointForm(IStagePoint *point, IPointItem *item);
    void showUserForm(IStageUser *user, IPointItem *item, bool isNew, bool switchActive);
    void announce(FormView *form);
    void openAddress();
    void closeAddress();
    void acceptAddress();
    void sendPoint();
    void sendUser();
    bool isSending(const FormView *form) const;
    void closeForms();
    void revertEdits();
    int requestOf(const void *stage) const;
    Request takeRequest(int index);
    void finishForm(const Request &request, bool ok, const char *error);
    static void releaseLater(std::shared_ptr<void> owned);

    LedgerpaneSignaler *m_signaler;
    bool m_addressIgnored;
    const LedgerpaneConfigV2 *m_config = nullptr;
    LocationTypeMap m_locationTypes;

    QPointer<PointView> m_pointForm;
    QPointer<AddressView> m_addressForm;
    QPointer<UserView> m_userForm;
    IPointItem *m_formItem = nullptr;
    std::shared_ptr<void> m_formOwned;
    QList<Request> m_requests;
};

#endif
