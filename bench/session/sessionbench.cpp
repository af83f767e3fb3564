// The session against the local dealer server, with the real point list view,
// each figure next to a baseline of the same run:
//
// - the longest gap of a 10 ms GUI timer during a user road that generates a
//   4096-bit key, next to the timer alone and to KeyManager::generate(1) made
//   on the GUI thread;
// - the growth of the resident memory over 1,000 page loads through the
//   session and the view, next to the same loads through a bare RestClient
//   that deletes each list (each in a child process of its own);
// - a page change at 50 points a page, from the click to the painted list,
//   next to the bare RestClient round trip for the same page, and the part of
//   it that the view alone takes (setPointList of a fetched page to its paint)
//   and that of switching the main window off and on around the request.
//
// Run it on a quiet machine: session_bench [--roads N] [--loads N] [--pages N]
//
// The road with every file sync of the data folder slowed down, through the
// preloaded library of file faults (the test home lies in TMPDIR):
//   TMPDIR=/tmp/slowsync FAULTYIO_ROOT=/tmp/slowsync FAULTYIO_FSYNC_DELAY_MS=40
//   LD_PRELOAD=build/bin/libfaultyio.so session_bench --pages 1 --loads 101
// The window stands still no longer than a sync there: the goal is under
// 150 ms.

#include "dealerserver.h"
#include "restclienttestsupport.h"
#include "sessiontestsupport.h"
#include "testhome.h"
#include "bench/figures.h"

#include "stallwick/core/storage/keymanager.h"
#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/core/session/session.h"
#include "stallwick/resources/resources.h"

#include "panelry/paginatorwidget.h"
#include "platform/data/stageuser.h"
#include "platform/ledgerpane/pointlistview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace RestClientTestSupport;
using namespace SessionTestSupport;

namespace {

// Runs the event loop until condition holds. Unlike QTest::qWait, which
// sleeps between rounds of events, it lets events in as they come, so that
// the figures measure the program and not the waiting.
bool spinUntil(const std::function<bool()> &condition, int milliseconds = 60000)
{
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (condition() || clock.elapsed() > milliseconds)
            loop.quit();
    });
    check.start(1);
    if (!condition())
        loop.exec();
    return condition();
}

void spinFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    spinUntil([&clock, milliseconds] { return clock.elapsed() >= milliseconds; });
}

int option(const QStringList &arguments, const QString &name, int fallback)
{
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// The longest time between two beats of a 10 ms timer while work runs.
class GapMeter : public QObject
{
public:
    GapMeter()
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }

    double measure(const std::function<void()> &work)
    {
        longest = 0;
        clock.start();
        last = 0;
        timer.start();
        work();
        // A beat after the work, so that a block at its end is counted.
        spinFor(30);
        timer.stop();
        return longest / 1e6;
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

// Notes when the view is first painted once ready() holds.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *view, const QElapsedTimer &clock, std::function<bool()> ready)
        : view(view), clock(clock), ready(std::move(ready))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (paintedAt == 0 && event->type() == QEvent::Paint && ready()
            && (watched == view || view->isAncestorOf(qobject_cast<QWidget *>(watched))))
            paintedAt = clock.nsecsElapsed();
        return false;
    }

    qint64 paintedAt = 0;

private:
    QWidget *view;
    const QElapsedTimer &clock;
    std::function<bool()> ready;
};

// A signed-in client with its session and view, as the program has them.
struct Signed
{
    std::unique_ptr<RestClient> client;
    std::unique_ptr<CoreStandIn> core;
    std::shared_ptr<QSet<IPointList *>> lists;
};

class Bench : private ServerFixture
{
public:
    bool start();
    bool openSession(Signed &session);
    void timerGaps(int roads);
    void pageChanges(int pages);
    int childMemory(bool throughSession, int loads);

private:
    bool loadPageThroughSession(Signed &session, int page, double *milliseconds = nullptr);
    IPointList *fetchPage(RestClient *client, int page, double *milliseconds = nullptr);
    bool loadPageBare(RestClient *client, int page, double *milliseconds = nullptr);
    double viewAlone(Signed &session, RestClient *bare, int pages);
    double busyToggle(Signed &session, int times);
    IStagePoint *rsaPoint(Signed &session);

    TestHome home;
};

bool Bench::start()
{
    return home.isValid() && startServer();
}

bool Bench::openSession(Signed &session)
{
    session.client = signedIn();
    if (!session.client)
        return false;
    session.lists = watchLists(session.client.get());
    session.core = std::make_unique<CoreStandIn>(session.client.get());
    session.core->start();
    return waitUntil([&session] {
        NewMainWindow *window = session.core->mainWindow();
        return window && window->isVisible() && window->isEnabled() && session.lists->size() == 1;
    });
}

// A listed point whose kind signs with 4096-bit keys.
IStagePoint *Bench::rsaPoint(Signed &session)
{
    IPointList *list = *session.lists->begin();
    for (int i = 0; i < list->count(); ++i) {
        IStagePoint *point = list->item(i)->point();
        if (point->type()->value() == PointType::Android && list->item(i)->userCount() < 3)
            return point;
    }
    return nullptr;
}

void Bench::timerGaps(int roads)
{
    if (roads < 1)
        return;
    GapMeter meter;
    const double idle = meter.measure([] { spinFor(2000); });
    const double onGuiThread = meter.measure([] {
        QTimer::singleShot(0, [] {
            KeyManager keys;
            keys.generate(1);
        });
        spinFor(50);
    });
    std::vector<double> gaps;
    for (int road = 0; road < roads; ++road) {
        resetServer();
        Signed session;
        if (!openSession(session))
            return void(std::fprintf(stderr, "no session\n"));
        IStagePoint *point = rsaPoint(session);
        if (!point)
            return void(std::fprintf(stderr, "no point for a 4096-bit key\n"));
        StageUser user(point);
        user.login()->setValue(QStringLiteral("bench%1").arg(road));
        user.name()->setValue(QStringLiteral("Замер"));
        user.signatureType()->setValue(SignatureType::RsaSha512);
        user.password()->setValue(QStringLiteral("Secret-7x"));
        DialogWatch dialogs;
        gaps.push_back(meter.measure([&] {
            emit session.core->view()->signaler->userCreated(
                &user, UserOptions(true, false, false, false));
            spinUntil([&user] { return user.password()->value().isEmpty(); }, 300000);
        }));
        if (dialogs.seen.size() != 1 || dialogs.seen.at(0).title != QLatin1String("Save user info"))
            std::fprintf(stderr, "the user road failed\n");
    }
    const double road = *std::max_element(gaps.begin(), gaps.end());
    std::printf("timer gap, 10 ms timer, longest: idle %.1f ms, generate(1) on the GUI thread "
                "%.1f ms, 4096-bit user road %.1f ms (worst of %d; goal under 50 ms); "
                "road / idle %.2f\n",
        idle, onGuiThread, road, roads, road / idle);
}

bool Bench::loadPageThroughSession(Signed &session, int page, double *milliseconds)
{
    IPointList *before = *session.lists->begin();
    QWidget *view = session.core->view();
    QElapsedTimer clock;
    PaintWatch watch(view, clock, [&] { return !session.lists->contains(before); });
    clock.start();
    emit session.core->paginator()->pageClicked(page);
    const bool done = spinUntil([&watch] { return watch.paintedAt > 0; });
    if (milliseconds)
        *milliseconds = watch.paintedAt / 1e6;
    return done && session.core->mainWindow()->isEnabled();
}

IPointList *Bench::fetchPage(RestClient *client, int page, double *milliseconds)
{
    IPointList *list = nullptr;
    qint64 loadedAt = 0;
    QElapsedTimer clock;
    const QMetaObject::Connection connection = QObject::connect(client->IRepository::signaler,
        &RepositorySignaler::pointListLoaded, [&](IPointList *loaded) {
            list = loaded;
            loadedAt = clock.nsecsElapsed();
        });
    clock.start();
    client->loadPoints(page * 50, 50, QString());
    const bool done = spinUntil([&] { return loadedAt > 0; });
    QObject::disconnect(connection);
    if (milliseconds)
        *milliseconds = loadedAt / 1e6;
    return done ? list : nullptr;
}

bool Bench::loadPageBare(RestClient *client, int page, double *milliseconds)
{
    IPointList *list = fetchPage(client, page, milliseconds);
    delete list;
    return list;
}

// The view alone given a fetched page: setPointList to its first paint. The
// session's own list comes back with its next page.
double Bench::viewAlone(Signed &session, RestClient *bare, int pages)
{
    std::vector<double> times;
    IPointList *shown = nullptr;
    for (int i = 0; i < pages; ++i) {
        IPointList *list = fetchPage(bare, 1 + i % 5);
        if (!list)
            break;
        QElapsedTimer clock;
        PaintWatch watch(session.core->view(), clock, [] { return true; });
        clock.start();
        session.core->view()->setPointList(list);
        if (spinUntil([&watch] { return watch.paintedAt > 0; }))
            times.push_back(watch.paintedAt / 1e6);
        delete shown;
        shown = list;
        spinFor(20);
    }
    loadPageThroughSession(session, 0);
    delete shown;
    return median(times);
}

// The main window switched off and on again with a page of rows in it, as a
// page load does around its request, the keyboard given back to the search
// box; the calls alone, not the paint.
double Bench::busyToggle(Signed &session, int times)
{
    std::vector<double> costs;
    NewMainWindow *window = session.core->mainWindow();
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        window->setBusy(true);
        window->setBusy(false);
        costs.push_back(clock.nsecsElapsed() / 1e6);
        spinFor(20);
    }
    return median(costs);
}

void Bench::pageChanges(int pages)
{
    Signed session;
    if (!openSession(session))
        return void(std::fprintf(stderr, "no session\n"));
    std::unique_ptr<RestClient> bare = signedIn();
    if (!bare)
        return void(std::fprintf(stderr, "no bare client\n"));
    session.core->mainWindow()->resize(1920, 1080);
    emit session.core->paginator()->perPageClicked(50);
    waitUntil([&session] { return session.core->mainWindow()->isEnabled(); });
    std::vector<double> throughSession;
    std::vector<double> roundTrips;
    for (int i = 0; i < pages; ++i) {
        const int page = 1 + i % 5;
        double milliseconds = 0;
        if (loadPageThroughSession(session, page, &milliseconds))
            throughSession.push_back(milliseconds);
        if (loadPageBare(bare.get(), page, &milliseconds))
            roundTrips.push_back(milliseconds);
    }
    const double sessionMedian = median(throughSession);
    const double bareMedian = median(roundTrips);
    const double viewMedian = viewAlone(session, bare.get(), 30);
    const double busyMedian = busyToggle(session, 30);
    std::printf("page change at 50 a page, median of %zu: click to painted list %.1f ms, "
                "bare RestClient round trip %.1f ms, ratio %.2f (goal at most 2); of it the "
                "view alone, setPointList to painted, %.1f ms, and the main window switched "
                "off and on, %.1f ms\n",
        throughSession.size(), sessionMedian, bareMedian, sessionMedian / bareMedian, viewMedian,
        busyMedian);
}

// Loads pages in this process and prints the resident memory after the
// first 100 loads and after all of them.
int Bench::childMemory(bool throughSession, int loads)
{
    Signed session;
    std::unique_ptr<RestClient> bare;
    if (throughSession ? !openSession(session) : !(bare = signedIn()))
        return 1;
    if (throughSession) {
        emit session.core->paginator()->perPageClicked(50);
        waitUntil([&session] { return session.core->mainWindow()->isEnabled(); });
    }
    qint64 warm = 0;
    for (int i = 0; i < loads; ++i) {
        const int page = i % 6;
        const bool loaded = throughSession ? loadPageThroughSession(session, (page + 1) % 6)
                                           : loadPageBare(bare.get(), page);
        if (!loaded)
            return 1;
        if (i == 99)
            warm = residentKilobytes();
    }
    std::printf(
        "%lld %lld\n", static_cast<long long>(warm), static_cast<long long>(residentKilobytes()));
    return 0;
}

// Runs this program as a child that loads pages; the growth of its memory in
// kilobytes after the warm-up, or a negative value.
qint64 memoryGrowth(bool throughSession, int loads)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--child"),
            throughSession ? QStringLiteral("session") : QStringLiteral("bare"),
            QStringLiteral("--loads"), QString::number(loads) });
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    return figures.value(1).toLongLong() - figures.value(0).toLongLong();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.15"));
    StallwickResources::initResources();
    StallwickResources::applyLook();
    const QStringList arguments = application.arguments();
    const int loads = option(arguments, QStringLiteral("--loads"), 1000);
    Bench bench;
    if (!bench.start()) {
        std::fprintf(stderr, "the dealer server did not start\n");
        return 1;
    }
    const int child = arguments.indexOf(QStringLiteral("--child"));
    if (child >= 0)
        return bench.childMemory(arguments.value(child + 1) == QLatin1String("session"), loads);

    bench.timerGaps(option(arguments, QStringLiteral("--roads"), 3));
    bench.pageChanges(option(arguments, QStringLiteral("--pages"), 100));
    const qint64 bare = memoryGrowth(false, loads);
    const qint64 throughSession = memoryGrowth(true, loads);
    std::printf("resident memory growth from load 100 to load %d: through the session and "
                "view %lld kB, bare RestClient deleting each list %lld kB (goal: no more than "
                "the bare client's)\n",
        loads, static_cast<long long>(throughSession), static_cast<long long>(bare));
    return 0;
}
