/*
 * Runs a signed-in operator's session: it builds the paginator and the main window around the list
 * view, connects the repository's, the view's and the windows' signals to its slots, and carries
 * the page, search and overlay state between them. start() opens the loading dialog; the data
 * chain ends in onRepositoryDataLoaded, which builds the config once and asks for page 0, and the
 * first page's arrival deletes the dialog and shows the main window. The messages here run through
 * showInfo, which returns false when the session was deleted while it waited, and each caller
 * stops there. Widgets over the list form a stack: setCurrentCentralWidget pushes,
 * goToPrevCentralWidget pops and falls back to the current view's widget. The session owns each
 * point list it receives, deleting it when it is replaced or the request failed.
 */
#include "stallwick/core/session/session.h"

#include "stallwick/core/storage/keymanager.h"
#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/core/windows/processwindow.h"
#include "stallwick/core/windows/settingswindow.h"
#include "stallwick/core/storage/userfileslocation.h"
#include "stallwick/smartcard/newsmartcardwindow.h"

#include "client/ipointlist.h"
#include "client/irepository.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "panelry/paginatorwidget.h"
#include "platform/ledgerpane/ipointlistview.h"
#include "platform/ledgerpane/ledgerpaneconfigv2.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

// A point request whose answer was lost may have been carried out: sent again blindly, a create
// would make a second point.
QString pointFailureText(const Reply &reply, bool isNew)
{
    // With a known outcome the server's error text says enough; only a lost answer gets the extra
    // lines.
    if (!reply.isOutcomeUnknown())
        return reply.textError();
    // The text is the error, a blank line, what the server may have done, and what the operator
    // should check before trying again.
    const QStringList lines { reply.textError(), QString(),
        isNew ? Session::tr("The server's answer was lost: the server may have created the point.")
              : Session::tr("The server's answer was lost: the server may have changed the point."),
        isNew ? Session::tr("Search for the point by its title before creating it again: it may be "
                            "there already.")
              : Session::tr("Search for the point to see what the server holds before changing it "
                            "again.") };
    return lines.join(QLatin1Char('\n'));
}

} // namespace

Session::Session(IRepository *repository, IPointListView *listView, SettingsWindow *settingsWindow,
    QObject *parent)
    : QObject(parent), listView(listView), repository(repository), settingsWindow(settingsWindow)
{
    paginator = new PaginatorWidget(9, { perPage, 50 });
    connect(paginator, &PaginatorWidget::pageClicked, this, &Session::onPaginatorWidgetPageClicked);
    connect(paginator, &PaginatorWidget::perPageClicked, this,
        &Session::onPaginatorWidgetPerPageClicked);
    connectRepository();
    connectView();
    // The main window takes the view's widget as its content and the paginator built above, so the
    // paginator must exist first.
    mainWindow = new NewMainWindow(listView->widget(), paginator);
    // Hidden until the card page reports a reader through readerArrived.
    mainWindow->setSmartCardButtonVisible(false);
    // Needs mainWindow, and creates the card page the later slots use.
    connectWindows();
}

// A session may be deleted from inside one of its own nested loops: its
// dialogs are ended, and the card page, whose sequence may still be on the
// stack, is taken out of the main window and released once it returns.
Session::~Session()
{
    // Entries are QPointers, so a dialog already gone is null and deleting it does nothing; a
    // deleted dialog ends its exec, and its showInfo caller sees the session gone.
    for (const QPointer<NewDialogWidget> &dialog : qAsConst(openDialogs))
        delete dialog;
    delete loadingDialog;
    delete userReceiver;
    // Runs before the windows go, so a running worker is handed off with the key manager instead
    // of being left on a deleted session.
    releaseKeyManager();
    if (smartCardWindow) {
        smartCardWindow->setParent(nullptr);
        smartCardWindow->deleteLater();
    }
    delete mainWindow;
    // Through QPointer: a settings window already deleted along with the main window is skipped.
    delete settingsWindow;
    delete pointList;
    delete config;
}

void Session::connectRepository()
{
    RepositorySignaler *signaler = repository->signaler;
    connect(signaler, &RepositorySignaler::dataLoaded, this, &Session::onRepositoryDataLoaded);
    connect(signaler, &RepositorySignaler::dealerDataLoaded, this,
        &Session::onRepositoryDealerDataLoaded);
    connect(signaler, &RepositorySignaler::locationTypesLoaded, this,
        &Session::onRepositoryLocationTypesLoaded);
    connect(signaler, &RepositorySignaler::pointTypesLoaded, this,
        &Session::onRepositoryPointTypesLoaded);
    connect(signaler, &RepositorySignaler::signatureTypesLoaded, this,
        &Session::onRepositorySignatureTypesLoaded);
    connect(signaler, &RepositorySignaler::pointListLoaded, this,
        &Session::onRepositoryPointListLoaded);
    connect(signaler, &RepositorySignaler::pointByIdLoaded, this,
        &Session::onRepositoryPointByIdLoaded);
    connect(signaler, &RepositorySignaler::pointCreated, this, &Session::onRepositoryPointCreated);
    connect(signaler, &RepositorySignaler::pointUpdated, this, &Session::onRepositoryPointUpdated);
    connect(signaler, &RepositorySignaler::userCreated, this, &Session::onRepositoryUserCreated);
    connect(signaler, &RepositorySignaler::userUpdated, this, &Session::onRepositoryUserUpdated);
    connect(signaler, &RepositorySignaler::localitiesLoaded, this,
        &Session::onRepositoryLocalitiesLoaded);
}

void Session::connectView()
{
    LedgerpaneSignaler *signaler = listView->signaler;
    connect(signaler, &LedgerpaneSignaler::viewChanged, this, &Session::onLedgerpaneViewChanged);
    connect(signaler, &LedgerpaneSignaler::pointCreated, this, &Session::onLedgerpanePointCreated);
    connect(signaler, &LedgerpaneSignaler::pointUpdated, this, &Session::onLedgerpanePointUpdated);
    connect(signaler, &LedgerpaneSignaler::userCreated, this, &Session::onLedgerpaneUserCreated);
    connect(signaler, &LedgerpaneSignaler::userUpdated, this, &Session::onLedgerpaneUserUpdated);
    connect(signaler, &LedgerpaneSignaler::searchLocalitiesClicked, this,
        &Session::onLedgerpaneSearchLocalitiesClicked);
}

void Session::connectWindows()
{
    connect(mainWindow, &NewMainWindow::searchClicked, this, &Session::onMainWindowSearchClicked);
    connect(
        mainWindow, &NewMainWindow::addPointClicked, this, &Session::onMainWindowAddPointClicked);
    connect(mainWindow, &NewMainWindow::openSettingsClicked, this,
        &Session::onMainWindowOpenSettingsClicked);
    connect(mainWindow, &NewMainWindow::openSmartCardClicked, this,
        &Session::onMainWindowOpenSmartCardClicked);
    // Saving and closing the settings both pop the overlay stack.
    connect(
        settingsWindow, &SettingsWindow::saveButtonClicked, this, &Session::goToPrevCentralWidget);
    connect(settingsWindow, &NewBaseWidget::closeClicked, this, &Session::goToPrevCentralWidget);
    // Made without a parent and application-modal; it is shown only through the overlay.
    smartCardWindow = new NewSmartCardWindow;
    smartCardWindow->setWindowModality(Qt::ApplicationModal);
    connect(smartCardWindow, &NewSmartCardWindow::readerArrived, this,
        &Session::onSmartCardWindowReaderArrived);
    connect(smartCardWindow, &NewSmartCardWindow::readerGone, this,
        &Session::onSmartCardWindowReaderGone);
    connect(smartCardWindow, &NewBaseWidget::closeClicked, this, &Session::goToPrevCentralWidget);
}

void Session::start()
{
    // While this dialog exists it owns the messages and setMainWindowBusy leaves the not yet shown
    // main window alone.
    loadingDialog = new ProcessWindow;
    loadingDialog->headerWidget()->setTitle(tr("Loading data"));
    loadingDialog->setText(tr("Please wait, loading data"));
    loadingDialog->setWaitStateEnabled(true);
    loadingDialog->show();
    // The answer arrives as dataLoaded, after the type signals have filled pointTypes and
    // signatureTypes.
    repository->loadData();
}

bool Session::showInfo(
    const QString &title, const QString &text, bool isError, Qt::TextFormat format)
{
    // Checked after exec, since the session may be deleted while the dialog waits.
    const QPointer<Session> self(this);
    // The overlay widget is in front when one is up, else the view's widget; QPointer because it
    // may be deleted during exec.
    const QPointer<QWidget> inFront
        = centralWidget ? centralWidget : (currentView ? currentView->widget() : nullptr);
    if (inFront)
        inFront->hide();
    const QPointer<NewDialogWidget> dialog
        = NewDialogWidget::message(title, text, isError, format, dialogOwner());
    // Registered so that the destructor can end it.
    openDialogs.append(dialog);
    dialog->exec();
    // Nothing of the session may be touched past this point.
    if (!self)
        return false;
    openDialogs.removeAll(dialog);
    delete dialog;
    if (inFront)
        inFront->show();
    return true;
}

// The loading dialog stands in for the main window until the first page.
QWidget *Session::dialogOwner() const
{
    // The QPointer turns null once the loading dialog is deleted, and the main window takes over.
    if (loadingDialog)
        return loadingDialog;
    return mainWindow;
}

void Session::setWaitState(bool enabled)
{
    if (currentView)
        currentView->setWaitStateEnabled(enabled);
}

// While the loading dialog stands, the main window is not shown yet.
void Session::setMainWindowBusy(bool busy)
{
    if (!loadingDialog)
        mainWindow->setBusy(busy);
}

void Session::endFirstLoad()
{
    // canceled is emitted last: its receiver may delete the session.
    delete loadingDialog;
    emit canceled();
}

void Session::onRepositoryDealerDataLoaded(const Dealer &dealer)
{
    // The title reads "Stallwick <application version> - <dealer name>".
    mainWindow->setWindowTitle(
        QStringLiteral("%1 %2 - %3")
            .arg(QStringLiteral("Stallwick"), QCoreApplication::applicationVersion(), dealer.name));
}

void Session::onRepositoryLocationTypesLoaded(const LocationTypeMap &types)
{
    listView->setLocationTypes(types);
}

void Session::onRepositoryPointTypesLoaded(const PointTypeMap &types)
{
    pointTypes = types;
}

void Session::onRepositorySignatureTypesLoaded(const SignatureTypeMap &types)
{
    signatureTypes = types;
}

void Session::onRepositoryDataLoaded(const Reply &reply)
{
    if (!reply.isOk()) {
        // endFirstLoad runs only when the session survived the message.
        if (showInfo(tr("Error load a data"), reply.textError(), true))
            endFirstLoad();
        return;
    }
    // Built once, from the types received so far; a later dataLoaded reuses it.
    if (!config) {
        config = new LedgerpaneConfigV2(pointTypes, signatureTypes);
        listView->setConfig(config);
    }
    loadPage(0);
}

void Session::onMainWindowSearchClicked(const QString &text)
{
    // A new search always restarts at the first page.
    searchText = text.trimmed();
    loadPage(0);
}

void Session::onPaginatorWidgetPageClicked(int page)
{
    loadPage(page);
}

void Session::onPaginatorWidgetPerPageClicked(int perPage)
{
    // A new page size makes the old page number meaningless, so page 0 is loaded.
    this->perPage = perPage;
    loadPage(0);
}

// A later page asks only for the points left on it; page 0 always asks for
// a whole page. Counted in 64 bits: the last page of the largest count the
// server can name lies just below the int range.
void Session::loadPage(int page)
{
    setMainWindowBusy(true);
    this->page = page;
    // Clamped so the int cast below stays in range; e.g. page 2 with perPage 25 gives offset 50.
    const qint64 offset = std::min<qint64>(qint64(page) * perPage, INT_MAX);
    qint64 limit = perPage;
    // Page 0 skips this since the count may belong to an older search. With a count of 60, page 2
    // asks for 60 - 50 = 10 points instead of 25.
    if (page != 0 && offset + perPage > paginator->count())
        limit = paginator->count() - offset;
    repository->loadPoints(int(offset), int(limit), searchText);
}

void Session::onRepositoryPointListLoaded(IPointList *list, int total, const Reply &reply)
{
    setMainWindowBusy(false);
    if (!reply.isOk()) {
        // A failed request's list is never shown, so it is deleted here.
        delete list;
        if (!showInfo(tr("Error load a point list"), reply.textError(), true))
            return;
        if (loadingDialog)
            return endFirstLoad();
        // loadPage already moved page and perPage to the request; they fall back to what the
        // paginator still shows.
        return restorePageFromPaginator();
    }
    if (loadingDialog) {
        // Deleted before showing the window, so that later busy calls reach the main window; the
        // first page never tries an id lookup.
        delete loadingDialog;
        mainWindow->showMaximizedOnScreen();
    } else if (list->count() == 0 && lookUpPointId(list)) {
        return;
    }
    // A count below zero means nothing to page through.
    showPointList(list, std::max(total, 0), page);
}

// A search that found nothing and reads as a whole number asks for the point
// with that id instead; the empty list is not shown.
bool Session::lookUpPointId(IPointList *emptyList)
{
    bool isNumber = false;
    // Base 10 on the trimmed search: "42" asks for point 42, "42a" or "" is no number and the
    // empty list is shown.
    const int id = searchText.toInt(&isNumber, 10);
    if (!isNumber)
        return false;
    // This list will not be shown, and the session owns it.
    delete emptyList;
    setMainWindowBusy(true);
    repository->loadPointById(id);
    return true;
}

void Session::onRepositoryPointByIdLoaded(IPointList *list, const Reply &reply)
{
    setMainWindowBusy(false);
    if (!reply.isOk()) {
        delete list;
        if (showInfo(tr("Error load a point by id"), reply.textError(), true))
            restorePageFromPaginator();
        return;
    }
    // The found point is shown as page 0 with a count of the list's size, so the paginator has
    // nothing beyond it.
    showPointList(list, list->count(), 0);
}

void Session::showPointList(IPointList *list, int count, int shownPage)
{
    // The view gets the new list before the old one is deleted, and the same list handed twice is
    // kept.
    listView->setPointList(list);
    if (pointList != list)
        delete pointList;
    pointList = list;
    page = shownPage;
    paginator->setCount(count);
    paginator->setCurrentPage(shownPage);
    paginator->setCurrentPerPage(perPage);
}

void Session::restorePageFromPaginator()
{
    // Brings the session back in line with the paginator after a failed load.
    page = paginator->currentPage();
    perPage = paginator->currentPerPage();
}

void Session::onLedgerpanePointCreated(IStagePoint *point)
{
    // Cleared only once the repository answers, in onRepositoryPointCreated.
    setWaitState(true);
    repository->createPoint(point);
}

void Session::onLedgerpanePointUpdated(IStagePoint *point)
{
    setWaitState(true);
    repository->updatePoint(point);
}

void Session::onRepositoryPointCreated(IStagePoint *point, const Reply &reply)
{
    // On failure the message comes first; the view hears the result only if the session survived
    // it.
    if (!reply.isOk() && !showInfo(tr("Error create a point"), pointFailureText(reply, true), true))
        return;
    setWaitState(false);
    listView->onPointCreated(point, reply.isOk());
}

void Session::onRepositoryPointUpdated(IStagePoint *point, const Reply &reply)
{
    if (!reply.isOk()
        && !showInfo(tr("Error update a point"), pointFailureText(reply, false), true))
        return;
    setWaitState(false);
    listView->onPointUpdated(point, reply.isOk());
}

void Session::onLedgerpaneSearchLocalitiesClicked(const QString &text)
{
    repository->loadLocalities(text);
}

void Session::onRepositoryLocalitiesLoaded(const QList<Locality> &localities, const Reply &reply)
{
    // After a failure the message is shown and the view still gets the list the repository passed.
    if (!reply.isOk() && !showInfo(tr("Error search a locality"), reply.textError(), true))
        return;
    listView->setLocalities(localities);
}

void Session::onMainWindowAddPointClicked()
{
    listView->addPoint();
}

void Session::onLedgerpaneViewChanged(IView *view)
{
    if (view == currentView)
        return;
    currentView = view;
    // With an overlay widget up, the view is only recorded; goToPrevCentralWidget shows it once
    // the stack empties.
    if (!centralWidget)
        mainWindow->setCentralWidget(view ? view->widget() : nullptr, false);
}

void Session::setCurrentCentralWidget(QWidget *widget)
{
    // Reopening the widget already in front does not stack it twice.
    if (widget == centralWidget)
        return;
    // E.g. settings then card page: history holds the settings, so closing the card returns to the
    // settings, and closing those returns to the view.
    if (centralWidget)
        history.append(centralWidget);
    centralWidget = widget;
    mainWindow->setCentralWidget(widget, false);
}

void Session::goToPrevCentralWidget()
{
    // An empty history closes the overlay stack down to the current view, or to nothing when there
    // is none.
    centralWidget = history.isEmpty() ? nullptr : history.takeLast();
    if (centralWidget)
        return mainWindow->setCentralWidget(centralWidget, false);
    mainWindow->setCentralWidget(currentView ? currentView->widget() : nullptr, false);
}

void Session::onMainWindowOpenSettingsClicked()
{
    setCurrentCentralWidget(settingsWindow);
}

void Session::onMainWindowOpenSmartCardClicked()
{
    // The read mode is set before the page comes up, so it never shows a previous write.
    smartCardWindow->setReadMode();
    setCurrentCentralWidget(smartCardWindow);
}

void Session::onSmartCardWindowReaderArrived()
{
    // The button follows the reader: shown on arrival, hidden again when it goes.
    mainWindow->setSmartCardButtonVisible(true);
}

void Session::onSmartCardWindowReaderGone()
{
    mainWindow->setSmartCardButtonVisible(false);
}
