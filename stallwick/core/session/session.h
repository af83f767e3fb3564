#pragma once

#include "client/dealer.h"
#include "client/locality.h"
#include "client/locationtypemap.h"
#include "client/pointtype.h"
#include "client/reply.h"
#include "client/signaturetype.h"
#include "platform/ledgerpane/useroptions.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IPointList;
class IPointListView;
struct KeyFilesWork;
struct UserFilesWork;
class IRepository;
class IStagePoint;
class IStageUser;
class IView;
class KeyManager;
class LedgerpaneConfigV2;
class NewDialogWidget;
class NewMainWindow;
class NewSmartCardWindow;
class PaginatorWidget;
class ProcessWindow;
class QThread;
class QWidget;
class SettingsWindow;
class UserFilesLocation;

// The controller of a signed-in operator. It loads the dealer's data behind a
// loading dialog, shows the main window with the point list page by page,
// searches by text or point id, passes the view's point and user requests to
// the repository and their results back, and runs the widgets shown over the
// list (settings, smart-card page). For a new or changed user it generates the
// key pair, writes the user's files and hands the credentials to the card page.
//
// The core controller may delete a session at any moment, also while one of
// its dialogs waits or a card sequence runs: the destructor ends every dialog
// and window it opened, and code after a dialog returns at once when the
// session is gone. canceled() is the last act of the slot that emits it.
class Session : public QObject
{
    Q_OBJECT

public:
    Session(IRepository *repository, IPointListView *listView, SettingsWindow *settingsWindow,
        QObject *parent = nullptr);
    ~Session() override;

    // Shows the loading dialog and starts the dealer data chain.
    void start();

signals:
    // The dealer data or the first page could not be loaded.
    void canceled();
    // The user is ready to be sent (true) or its road failed before the request.
    void processUserBeforeFinished(bool result);

private slots:
    void onRepositoryDealerDataLoaded(const Dealer &dealer);
    void onRepositoryLocationTypesLoaded(const LocationTypeMap &types);
    void onRepositoryPointTypesLoaded(const PointTypeMap &types);
    void onRepositorySignatureTypesLoaded(const SignatureTypeMap &types);
    void onRepositoryDataLoaded(const Reply &reply);
    void onRepositoryPointListLoaded(IPointList *list, int total, const Reply &reply);
    void onRepositoryPointByIdLoaded(IPointList *list, const Reply &reply);
    void onRepositoryPointCreated(IStagePoint *point, const Reply &reply);
    void onRepositoryPointUpdated(IStagePoint *point, const Reply &reply);
    void onRepositoryUserCreated(IStageUser *user, const Reply &reply);
    void onRepositoryUserUpdated(IStageUser *user, const Reply &reply);
    void onRepositoryLocalitiesLoaded(const QList<Locality> &localities, const Reply &reply);
    void onLedgerpaneViewChanged(IView *view);
    void onLedgerpanePointCreated(IStagePoint *point);
    void onLedgerpanePointUpdated(IStagePoint *point);
    void onLedgerpaneUserCreated(IStageUser *user, const UserOptions &options);
    void onLedgerpaneUserUpdated(IStageUser *user, const UserOptions &options);
    void onLedgerpaneSearchLocalitiesClicked(const QString &text);
    void onMainWindowAddPointClicked();
    void onMainWindowSearchClicked(const QString &text);
    void onMainWindowOpenSettingsClicked();
    void onMainWindowOpenSmartCardClicked();
    void onPaginatorWidgetPageClicked(int page);
    void onPaginatorWidgetPerPageClicked(int perPage);
    void onSmartCardWindowReaderArrived();
    void onSmartCardWindowReaderGone();
    void loadPage(int page);
    void setCurrentCentralWidget(QWidget *widget);
    void goToPrevCentralWidget();

private:
    void connectRepository();
    void connectView();
    void connectWindows();

    // Runs a modal message over the widget in front; false when the session
    // was deleted while it waited, in which case the caller returns at once.
    bool showInfo(const QString &title, const QString &text, bool isError,
        Qt::TextFormat format = Qt::PlainText);
    // The window the session's messages belong to.
    QWidget *dialogOwner() const;
    void setWaitState(bool enabled);
    void setMainWindowBusy(bool busy);
    // Hands the list to the view and releases the one it showed before.
    void showPointList(IPointList *list, int count, int shownPage);
    void restorePageFromPaginator();
    bool lookUpPointId(IPointList *emptyList);
    void endFirstLoad();

    // The user road. Its files are written by a worker thread, one at a
    // time: the key files right after the key is made, the key files' moves,
    // the settings file and the QR image after the server's answer. The
    // worker touches only the key manager and values read before it
    // started; should the session go meanwhile, the worker finishes on its
    // own, with the key manager, and nothing of the session is touched.
    void processUserBefore(IStageUser *user, const UserOptions &options, bool isNew);
    void startKeyWorker(IStageUser *user, bool isNew);
    void startWorker(const std::function<void()> &work, const std::function<void()> &done);
    void endKeyWorker();
    void releaseKeyManager();
    void saveUserKeys(IStageUser *user, bool isNew, const KeyFilesWork &work);
    void failUserKeys(const KeyFilesWork &work);
    void sendUser(IStageUser *user, bool isNew, bool result);
    void finishUserRequest(IStageUser *user, const Reply &reply, bool isNew);
    // Whether a failed create or update may have left the new key with the
    // server.
    bool serverMayHoldNewKey(const Reply &reply, bool isNew) const;
    // The failure's text, where the kept files are and what to do next.
    QString keptKeyText(const Reply &reply, bool isNew, const QStringList &kept) const;
    void writeUserFiles(IStageUser *user, bool isNew);
    // The result dialog and the card hand-over once the files are written;
    // false when the session went away meanwhile.
    bool showUserFiles(const UserFilesWork &work);
    void handUserToCard();
    void endUserRoad(IStageUser *user, bool isNew, bool ok);

    PointTypeMap pointTypes;
    SignatureTypeMap signatureTypes;
    IView *currentView = nullptr;
    // The list the view shows; the session owns every list it receives.
    IPointList *pointList = nullptr;
    IPointListView *listView;
    LedgerpaneConfigV2 *config = nullptr;
    IRepository *repository;
    QWidget *centralWidget = nullptr;
    QList<QWidget *> history;
    QPointer<NewMainWindow> mainWindow;
    QPointer<ProcessWindow> loadingDialog;
    QPointer<SettingsWindow> settingsWindow;
    QPointer<NewSmartCardWindow> smartCardWindow;
    IStageUser *pendingUser = nullptr;
    UserOptions options;
    // Of the running user road, with the worker that writes its files; the
    // key manager goes on this thread, never while the worker runs.
    QPointer<KeyManager> keyManager;
    QThread *keyWorker = nullptr;
    int page = -1;
    int perPage = 25;
    PaginatorWidget *paginator = nullptr;

    // The trimmed text of the last search: pages and id lookups follow it,
    // whatever the search box holds meanwhile.
    QString searchText;
    // The message dialogs that wait, so that a deleted session ends them.
    QList<QPointer<NewDialogWidget>> openDialogs;
    // Of the running user road: its folder and its one-shot receiver of
    // processUserBeforeFinished.
    std::unique_ptr<UserFilesLocation> userLocation;
    QPointer<QObject> userReceiver;
};
