#include "platform/ledgerpane/pointlistforms.h"

#include "platform/data/stagepoint.h"
#include "platform/data/stageuser.h"
#include "platform/ledgerpane/addressview.h"
#include "platform/ledgerpane/ledgerpaneconfigv2.h"
#include "platform/ledgerpane/ledgerpanesignaler.h"
#include "platform/ledgerpane/pointview.h"
#include "platform/ledgerpane/userview.h"
#include "platform/ledgerpane/viewnames.h"

#include <QTimer>

namespace {

template<typename T> void revert(IStageValue<T> *value)
{
    value->setNewValue(value->value());
}

void revertPoint(IStagePoint *point)
{
    revert(point->title());
    revert(point->active());
    revert(point->address());
    revert(point->serialType());
}

void revertUser(IStageUser *user)
{
    revert(user->name());
    revert(user->active());
    revert(user->signatureType());
    revert(user->password());
    revert(user->publicKey());
}

} // namespace

PointListForms::PointListForms(
    LedgerpaneSignaler *signaler, bool addressIgnored, QObject *parent)
    : QObject(parent), m_signaler(signaler), m_addressIgnored(addressIgnored)
{ }

// The main window may hold a form in its overlay and delete it with itself:
// only forms still alive are deleted here.
PointListForms::~PointListForms()
{
    delete m_addressForm.data();
    delete m_pointForm.data();
    delete m_userForm.data();
}

void PointListForms::setConfig(const LedgerpaneConfigV2 *config)
{
    m_config = config;
}

void PointListForms::setLocationTypes(const LocationTypeMap &types)
{
    m_locationTypes = types;
}

void PointListForms::setLocalities(const QList<Locality> &localities)
{
    if (m_addressForm)
        m_addressForm->setLocalities(localities);
}

bool PointListForms::hasForm() const
{
    return m_pointForm || m_userForm;
}

const PointType *PointListForms::kindOf(IPointItem *item) const
{
    if (!m_config)
        return nullptr;
    const PointTypeMap &kinds = m_config->pointTypes();
    const auto kind = kinds.constFind(item->point()->type()->value());
    return kind == kinds.constEnd() ? nullptr : &kind.value();
}

void PointListForms::openNewPoint()
{
    if (hasForm())
        return;
    auto point = std::make_shared<StagePoint>();
    m_formOwned = point;
    showPointForm(point.get(), nullptr);
}

void PointListForms::openPoint(IPointItem *item)
{
    if (!hasForm())
        showPointForm(item->point(), item);
}

void PointListForms::openNewUser(IPointItem *item)
{
    const PointType *kind = kindOf(item);
    if (hasForm() || !kind || item->userCount() >= kind->maxUsersCount)
        return;
    auto user = std::make_shared<StageUser>(item->point());
    m_formOwned = user;
    showUserForm(user.get(), item, true, false);
}

void PointListForms::openUser(IPointItem *item, IStageUser *user, bool switchActive)
{
    if (!hasForm())
        showUserForm(user, item, false, switchActive);
}

void PointListForms::showPointForm(IStagePoint *point, IPointItem *item)
{
    m_formItem = item;
    m_pointForm = new PointView(point, !item, m_config, m_addressIgnored);
    connect(m_pointForm, &FormView::accepted, this, &PointListForms::sendPoint);
    connect(m_pointForm, &FormView::closeRequested, this, &PointListForms::closeForms);
    connect(m_pointForm, &PointView::addressClicked, this, &PointListForms::openAddress);
    emit formTargetChanged(item, nullptr);
    announce(m_pointForm);
}

void PointListForms::showUserForm(
    IStageUser *user, IPointItem *item, bool isNew, bool switchActive)
{
    m_formItem = item;
    m_userForm = new UserView(user, isNew, kindOf(item), switchActive);
    connect(m_userForm, &FormView::accepted, this, &PointListForms::sendUser);
    connect(m_userForm, &FormView::closeRequested, this, &PointListForms::closeForms);
    emit formTargetChanged(item, isNew ? nullptr : user);
    announce(m_userForm);
}

void PointListForms::announce(FormView *form)
{
    emit m_signaler->viewChanged(form);
}

void PointListForms::openAddress()
{
    if (!m_pointForm || m_addressForm || isSending(m_pointForm))
        return;
    m_addressForm = new AddressView(m_pointForm->address(), m_locationTypes);
    connect(m_addressForm, &FormView::accepted, this, &PointListForms::acceptAddress);
    connect(m_addressForm, &FormView::closeRequested, this, &PointListForms::closeAddress);
    connect(m_addressForm, &AddressView::searchLocalitiesClicked, m_signaler,
        &LedgerpaneSignaler::searchLocalitiesClicked);
    announce(m_addressForm);
}

void PointListForms::acceptAddress()
{
    if (m_pointForm && m_addressForm)
        m_pointForm->setAddress(m_addressForm->address());
    closeAddress();
}

// Back to the point form.
void PointListForms::closeAddress()
{
    AddressView *form = m_addressForm;
    m_addressForm = nullptr;
    if (m_pointForm)
        announce(m_pointForm);
    if (form)
        form->deleteLater();
}

bool PointListForms::isSending(const FormView *form) const
{
    for (const Request &request : m_requests) {
        if (request.form == form)
            return true;
    }
    return false;
}

void PointListForms::sendPoint()
{
    PointView *form = m_pointForm;
    if (!form || isSending(form))
        return;
    form->save();
    form->showError(nullptr);
    m_requests.append(
        Request { form->point(), nullptr, m_formItem, form->isNew(), m_formOwned, form });
    if (form->isNew())
        emit m_signaler->pointCreated(form->point());
    else
        emit m_signaler->pointUpdated(form->point());
}

void PointListForms::sendUser()
{
    UserView *form = m_userForm;
    if (!form || isSending(form))
        return;
    form->save();
    form->showError(nullptr);
    m_requests.append(
        Request { nullptr, form->user(), m_formItem, form->isNew(), m_formOwned, form });
    if (form->isNew())
        emit m_signaler->userCreated(form->user(), form->options());
    else
        emit m_signaler->userUpdated(form->user(), form->options());
}

void PointListForms::closeForms()
{
    QList<QPointer<FormView>> forms { m_addressForm.data(), m_pointForm.data(), m_userForm.data() };
    revertEdits();
    m_addressForm = nullptr;
    m_pointForm = nullptr;
    m_userForm = nullptr;
    m_formItem = nullptr;
    releaseLater(std::move(m_formOwned));
    emit formTargetChanged(nullptr, nullptr);
    emit m_signaler->viewChanged(nullptr);
    for (const QPointer<FormView> &form : forms) {
        if (form)
            form->deleteLater();
    }
}

// A listed point or user keeps the edits of a request still running: the
// client reads them step by step.
void PointListForms::revertEdits()
{
    if (!m_formItem)
        return;
    if (m_pointForm && !isSending(m_pointForm))
        revertPoint(m_pointForm->point());
    if (m_userForm && !isSending(m_userForm))
        revertUser(m_userForm->user());
}

void PointListForms::dropItems()
{
    for (Request &request : m_requests)
        request.item = nullptr;
    if (m_formItem)
        closeForms();
}

int PointListForms::requestOf(const void *stage) const
{
    for (int i = 0; i < m_requests.size(); ++i) {
        const Request &request = m_requests[i];
        if (stage && (request.point == stage || request.user == stage))
            return i;
    }
    return -1;
}

PointListForms::Request PointListForms::takeRequest(int index)
{
    Request request = m_requests.takeAt(index);
    releaseLater(request.owned);
    return request;
}

void PointListForms::finishPointRequest(IStagePoint *point, bool ok)
{
    const int index = requestOf(point);
    if (index < 0)
        return;
    const Request request = takeRequest(index);
    if (ok && request.isNew)
        emit pointCreated(point);
    finishForm(request, ok,
        request.isNew ? ViewNames::PointCreateError : ViewNames::PointEditError);
}

void PointListForms::finishUserRequest(IStageUser *user, bool ok)
{
    const int index = requestOf(user);
    if (index < 0)
        return;
    const Request request = takeRequest(index);
    if (ok && request.isNew && request.item)
        request.item->addUser(user->login()->value(), user->name()->value(),
            user->active()->value(), user->signatureType()->value());
    finishForm(
        request, ok, request.isNew ? ViewNames::UserCreateError : ViewNames::UserEditError);
}

void PointListForms::finishUnsentUser(IStageUser *user)
{
    const int index = requestOf(user);
    if (index >= 0)
        finishForm(takeRequest(index), false, ViewNames::UserNotSent);
}

// The row shows what the server took, also the steps of a failed update
// that went through; the form closes on success and keeps its values with
// the error otherwise.
void PointListForms::finishForm(const Request &request, bool ok, const char *error)
{
    if (request.item)
        emit itemChanged(request.item);
    FormView *form = request.form;
    if (!form)
        return;
    form->setWaitStateEnabled(false);
    if (ok)
        closeForms();
    else
        form->showError(error);
}

void PointListForms::releaseLater(std::shared_ptr<void> owned)
{
    if (owned)
        QTimer::singleShot(0, [owned] { });
}
