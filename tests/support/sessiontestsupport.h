#ifndef TESTS_SUPPORT_SESSIONTESTSUPPORT_H
#define TESTS_SUPPORT_SESSIONTESTSUPPORT_H

#include "client/ipointlistcreater.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class NewDialogWidget;
class NewMainWindow;
class PaginatorWidget;
class PointListView;
class RestClient;
class Session;

namespace SessionTestSupport {

// Point lists that know which of them are alive; the registry outlives the
// creator, which the client deletes.
class LivePointListCreater : public IPointListCreater
{
public:
    LivePointListCreater();
    IPointList *create() override;

    // Shared with every list made here.
    std::shared_ptr<QSet<IPointList *>> alive;
};

// Gives the client a creator whose lists count themselves alive.
std::shared_ptr<QSet<IPointList *>> watchLists(RestClient *client);
// The ids of the points in a list, in order.
QList<int> pointIds(IPointList *list);

// The core controller as far as a session needs one: it starts the session
// with the real point list view and a settings window, and on session
// expiry, a blocked operator or canceled() ends the client's session and
// deletes the session at once, as the program does.
class CoreStandIn : public QObject
{
public:
    explicit CoreStandIn(RestClient *client);
    ~CoreStandIn() override;

    Session *start(bool addressIgnored = false);
    Session *session() const;
    PointListView *view() const { return m_view; }
    // The session's main window and paginator, while the session lives.
    NewMainWindow *mainWindow() const;
    PaginatorWidget *paginator() const;

    int disconnected = 0;
    int blocked = 0;
    int canceled = 0;

private:
    void logout();

    RestClient *client;
    QPointer<Session> m_session;
    QPointer<PointListView> m_view;
};

// A message dialog as the operator saw it.
struct SeenDialog
{
    QString title;
    QString text;
    bool isError = false;
    Qt::TextFormat format = Qt::AutoText;
};

// Answers every message dialog that comes up (the loading dialog aside):
// notes it, then runs answer, which confirms it unless set otherwise.
// isError needs the icons of installTestIcons.
class DialogWatch : public QObject
{
public:
    DialogWatch();

    QList<SeenDialog> seen;
    std::function<void(NewDialogWidget *)> answer;
    // Dialogs still waiting.
    static int openDialogs();

private:
    void look();

    QTimer timer;
    QList<QPointer<NewDialogWidget>> noted;
};

// An icon theme whose "ok" is green and whose "error" is red.
void installTestIcons(const QString &folder);

// Waits until condition holds; false after a generous time.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 20000);

// The dealer server's seed with the points of the first dealer replaced by
// count points without users, ids 1 to count, titled "Точка N" for even and
// "Киоск N" for odd ids, their server
// kinds taken in turn from serverKinds; written to path.
bool writeSeed(const QString &path, int count, const QList<int> &serverKinds = { 5 });

} // namespace SessionTestSupport

#endif
