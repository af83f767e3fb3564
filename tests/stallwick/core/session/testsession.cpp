#include "acos3card.h"
#include "dealerserver.h"
#include "fakebackend.h"
#include "framedriver.h"
#include "restclienttestsupport.h"
#include "sessiontestsupport.h"
#include "testhome.h"
#include "tooltiptext.h"

#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/core/windows/processwindow.h"
#include "stallwick/core/session/session.h"
#include "stallwick/core/windows/settingswindow.h"
#include "stallwick/resources/resources.h"
#include "stallwick/smartcard/newsmartcardwindow.h"

#include "panelry/lineeditinputfieldview.h"
#include "panelry/newbasewidget.h"
#include "panelry/newheaderwidget.h"
#include "panelry/paginatorwidget.h"
#include "platform/ledgerpane/pointitemlistview.h"
#include "platform/ledgerpane/pointlistview.h"
#include "platform/ledgerpane/textcell.h"
#include "platform/ledgerpane/useritemlistview.h"
#include "platform/ledgerpane/userlistview.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QUrlQuery>

#include <climits>
#include <memory>

using namespace RestClientTestSupport;
using namespace SessionTestSupport;

namespace {

// What a page request asked for.
struct PageQuery
{
    QString search;
    int skip = -1;
    int take = -1;
};

QList<PageQuery> pageQueries(const QList<QJsonObject> &entries)
{
    QList<PageQuery> queries;
    for (const QJsonObject &entry : entries) {
        if (methodAndPath(entry) != QLatin1String("GET Points"))
            continue;
        const QUrlQuery query(entry.value("query").toString());
        queries.append({ query.queryItemValue("q", QUrl::FullyDecoded),
            query.queryItemValue("skip").toInt(), query.queryItemValue("take").toInt() });
    }
    return queries;
}

QList<int> range(int first, int last)
{
    QList<int> values;
    for (int value = first; value <= last; ++value)
        values.append(value);
    return values;
}

QPushButton *paginatorButton(PaginatorWidget *paginator, const QString &text)
{
    const auto buttons = paginator->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

QString paginatorLabel(PaginatorWidget *paginator)
{
    return paginator->findChild<QLabel *>(QStringLiteral("labelInfo"))->text();
}

// A page answer of the server with no points and the given total.
QJsonObject emptyPageAction(int total)
{
    return QJsonObject { { "type", "body" }, { "status", 200 },
        { "body", QStringLiteral("{\"Total\":%1,\"Skip\":0,\"Take\":25,\"Values\":[]}").arg(total) },
        { "contentType", "application/json" } };
}

template<class T> int visibleTopLevels()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<T *>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

} // namespace

class TestSession : public QObject, private ServerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void firstPage();
    void paging_data();
    void paging();
    void search_data();
    void search();
    void pagesFollowTheLastSearch_data();
    void pagesFollowTheLastSearch();
    void serverTotals_data();
    void serverTotals();
    void crowdedPoint();
    void longTitles();
    void centralWidgets_data();
    void centralWidgets();
    void expiryWhileLoading_data();
    void expiryWhileLoading();
    void expiryDuringAnErrorDialog();
    void pointUpdateExpires();
    void deletedDuringACardSequence();

private:
    bool serveSeed(int points);
    bool openSession(const QString &iden = QString::fromLatin1(DealerServer::NorthIden),
        const QString &login = QStringLiteral("oper1"),
        const QString &password = QStringLiteral("demo-oper1"));
    bool startSession(const QString &iden, const QString &login, const QString &password);
    bool waitForPage();
    bool clickPaginator(const QString &text);
    IPointList *shownList() const;
    bool sessionEnded() const;
    bool askForPage(int page);
    void saveScreenshot(const QString &name, QWidget *shown = nullptr);

    TestHome home;
    QTemporaryDir folder;
    // The number of points the server was seeded with; -1 for its own seed.
    int seeded = -2;
    std::unique_ptr<RestClient> client;
    std::unique_ptr<CoreStandIn> core;
    std::shared_ptr<QSet<IPointList *>> lists;
    std::shared_ptr<ESDK2::FakeBackend> cards;
};

void TestSession::initTestCase()
{
    QVERIFY(home.isValid());
    QVERIFY(folder.isValid());
    QCoreApplication::setApplicationVersion(QStringLiteral("3.15"));
    installTestIcons(folder.filePath(QStringLiteral("icons")));
    // Card readers of this test only, not the machine's.
    cards = std::make_shared<ESDK2::FakeBackend>(5);
    ESDK2::CardBackend::install(cards);
}

void TestSession::cleanupTestCase()
{
    ESDK2::CardBackend::install(nullptr);
}

void TestSession::init()
{
    lists.reset();
    cards->removeReader(QStringLiteral("Reader A"));
}

void TestSession::cleanup()
{
    core.reset();
    client.reset();
    if (lists)
        QCOMPARE(lists->size(), 0);
    QCOMPARE(visibleTopLevels<NewMainWindow>(), 0);
    QCOMPARE(visibleTopLevels<ProcessWindow>(), 0);
    QCOMPARE(DialogWatch::openDialogs(), 0);
}

// The seeded points of the first dealer are "Точка N" for even and
// "Киоск N" for odd ids. Tests keep to few seeds, each started once.
bool TestSession::serveSeed(int points)
{
    if (points == seeded) {
        resetServer();
        return true;
    }
    server.stop();
    QStringList arguments;
    if (points >= 0) {
        const QString path = folder.filePath(QStringLiteral("seed%1.json").arg(points));
        if (!writeSeed(path, points, { 5 }))
            return false;
        arguments = QStringList { QStringLiteral("--seed"), path };
    }
    if (!server.start(arguments))
        return false;
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
    seeded = points;
    return true;
}

bool TestSession::startSession(const QString &iden, const QString &login, const QString &password)
{
    client = signedIn(iden, login, password);
    if (!client)
        return false;
    lists = watchLists(client.get());
    core = std::make_unique<CoreStandIn>(client.get());
    core->start(iden == QLatin1String(DealerServer::SteppeIden));
    return true;
}

bool TestSession::openSession(const QString &iden, const QString &login, const QString &password)
{
    return startSession(iden, login, password) && waitForPage();
}

// Until the main window shows an answer and takes input again.
bool TestSession::waitForPage()
{
    return waitUntil([this] {
        NewMainWindow *window = core->mainWindow();
        return window && window->isVisible() && window->isEnabled() && lists->size() == 1;
    });
}

bool TestSession::clickPaginator(const QString &text)
{
    QPushButton *button = paginatorButton(core->paginator(), text);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

IPointList *TestSession::shownList() const
{
    return lists->size() == 1 ? *lists->begin() : nullptr;
}

// Asks for a page as the paginator does, and waits for its answer.
bool TestSession::askForPage(int page)
{
    emit core->paginator()->pageClicked(page);
    return waitUntil([this, page] {
        return core->paginator()->currentPage() == page && core->mainWindow()->isEnabled();
    }) && waitForPage();
}

// The main window at 1280 x 800 in the program's look, scrolled to shown.
void TestSession::saveScreenshot(const QString &name, QWidget *shown)
{
    if (qApp->styleSheet().isEmpty())
        StallwickResources::applyLook();
    NewMainWindow *window = core->mainWindow();
    window->resize(1280, 800);
    QCoreApplication::processEvents();
    QWidget *parent = shown ? shown->parentWidget() : nullptr;
    while (parent && !qobject_cast<QScrollArea *>(parent))
        parent = parent->parentWidget();
    if (auto *area = qobject_cast<QScrollArea *>(parent))
        area->ensureWidgetVisible(shown);
    QDir().mkpath(QStringLiteral(STALLWICK_SCREENSHOTS));
    QVERIFY(window->grab().save(QStringLiteral(STALLWICK_SCREENSHOTS "/") + name));
}

bool TestSession::sessionEnded() const
{
    return !core->session() && lists->isEmpty() && visibleTopLevels<NewMainWindow>() == 0
        && visibleTopLevels<ProcessWindow>() == 0;
}

void TestSession::firstPage()
{
    StallwickResources::initResources();
    StallwickResources::applyLook();
    QVERIFY(serveSeed(-1));
    const int mark = server.requestMark() + 1;
    QVERIFY(startSession(QString::fromLatin1(DealerServer::NorthIden), "oper1", "demo-oper1"));
    auto *loading = FrameDriver::visibleTopLevel<ProcessWindow>();
    QVERIFY(loading);
    QCOMPARE(loading->headerWidget()->title(), QStringLiteral("Loading data"));
    QCOMPARE(loading->text(), QStringLiteral("Please wait, loading data"));
    QVERIFY(loading->isWaitStateEnabled());
    QVERIFY(waitForPage());

    QCOMPARE(visibleTopLevels<ProcessWindow>(), 0);
    NewMainWindow *window = core->mainWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Stallwick 3.15 - ООО «Корвейн Север»"));
    QVERIFY(window->frameGeometry().contains(window->screen()->availableGeometry()));
    QCOMPARE(methodsAndPaths(server.requestsSince(mark)),
        (QStringList { "GET Me", "GET Points/LocationTypes", "GET PointTypes",
            "GET PointSignatureTypes", "GET Points" }));
    const PageQuery query = pageQueries(server.requestsSince(mark)).value(0);
    QCOMPARE(query.skip, 0);
    QCOMPARE(query.take, 25);
    QCOMPARE(query.search, QString());
    QCOMPARE(pointIds(shownList()).value(0), 1);
    QCOMPARE(core->paginator()->count(), 300);
    QCOMPARE(core->paginator()->currentPage(), 0);
    QCOMPARE(core->paginator()->currentPerPage(), 25);

    saveScreenshot(QStringLiteral("session_main_window.png"));
}

void TestSession::paging_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("click");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("take");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("10 points, first page")
        << 10 << "" << false << 0 << 25 << "(1-10 / 10)" << 0 << range(1, 10);
    QTest::newRow("80 points, page 4 of 25")
        << 80 << "4" << false << 75 << 5 << "(76-80 / 80)" << 3 << range(76, 80);
    QTest::newRow("page size 50") << 80 << "50" << false << 0 << 50 << "(1-50 / 80)" << 0
                                  << range(1, 50);
    QTest::newRow("a later page fails")
        << 80 << "2" << true << 25 << 25 << "(1-25 / 80)" << 0 << range(1, 25);
}

void TestSession::paging()
{
    QFETCH(int, points);
    QFETCH(QString, click);
    QFETCH(bool, fails);
    QFETCH(int, skip);
    QFETCH(int, take);
    QFETCH(QString, label);
    QFETCH(int, page);
    QFETCH(QList<int>, shown);

    QVERIFY(serveSeed(points));
    const int start = server.requestMark();
    QVERIFY(openSession());
    if (fails)
        server.addFault(faultRule("GET", "points", errorAction("Internal", 500, "Сбой")));
    DialogWatch dialogs;
    const int mark = server.requestMark();
    if (!click.isEmpty()) {
        QVERIFY(clickPaginator(click));
        QVERIFY(!core->mainWindow()->isEnabled());
    }
    QVERIFY(waitUntil([this] { return core->mainWindow()->isEnabled(); }));
    QVERIFY(waitForPage());

    const QList<PageQuery> queries
        = pageQueries(server.requestsSince(click.isEmpty() ? start : mark));
    QCOMPARE(queries.size(), 1);
    QCOMPARE(queries.at(0).skip, skip);
    QCOMPARE(queries.at(0).take, take);
    QCOMPARE(paginatorLabel(core->paginator()), label);
    QCOMPARE(core->paginator()->currentPage(), page);
    QCOMPARE(pointIds(shownList()), shown);
    QCOMPARE(dialogs.seen.size(), fails ? 1 : 0);
    if (fails) {
        QCOMPARE(dialogs.seen.at(0).title, QStringLiteral("Error load a point list"));
        QCOMPARE(dialogs.seen.at(0).text, QStringLiteral("Сбой"));
        QVERIFY(dialogs.seen.at(0).isError);
        // The page that failed can be asked for again.
        server.clearFaults();
        QVERIFY(clickPaginator("2"));
        QVERIFY(waitUntil([this] { return core->paginator()->currentPage() == 1; }));
        QCOMPARE(pointIds(shownList()), range(26, 50));
    }
}

void TestSession::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<int>("count");

    QTest::newRow("a number that finds nothing is looked up as an id")
        << " 42 " << true << QStringList { "GET Points", "GET Points/42" } << QList<int> { 42 }
        << 1;
    QTest::newRow("an unknown id gives an empty list")
        << "999999" << false << QStringList { "GET Points", "GET Points/999999" } << QList<int>()
        << 0;
    QTest::newRow("letters are no id")
        << "abc" << false << QStringList { "GET Points" } << QList<int>() << 0;
    QTest::newRow("a number with letters is no id")
        << "12ab" << false << QStringList { "GET Points" } << QList<int>() << 0;
    QTest::newRow("a number that finds points")
        << "7" << false << QStringList { "GET Points" }
        << QList<int> { 7, 17, 27, 37, 47, 57, 67, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79 } << 17;
}

void TestSession::search()
{
    QFETCH(QString, text);
    QFETCH(bool, emptied);
    QFETCH(QStringList, requests);
    QFETCH(QList<int>, shown);
    QFETCH(int, count);

    QVERIFY(serveSeed(80));
    QVERIFY(openSession());
    if (emptied)
        server.addFault(faultRule("GET", "points",
            QJsonObject { { "type", "body" }, { "status", 200 },
                { "body", "{\"Total\":0,\"Skip\":0,\"Take\":25,\"Values\":[]}" },
                { "contentType", "application/json" } }));
    DialogWatch dialogs;
    const int mark = server.requestMark();
    QLineEdit *box = core->mainWindow()->findChild<QLineEdit *>(QStringLiteral("lineEditSearch"));
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(waitUntil([&] {
        return server.requestsSince(mark).size() == requests.size()
            && core->mainWindow()->isEnabled();
    }));
    QVERIFY(waitForPage());

    QCOMPARE(methodsAndPaths(server.requestsSince(mark)), requests);
    QCOMPARE(pageQueries(server.requestsSince(mark)).value(0).search, text.trimmed());
    QCOMPARE(pointIds(shownList()), shown);
    QCOMPARE(core->paginator()->count(), count);
    QCOMPARE(core->paginator()->currentPage(), 0);
    QCOMPARE(dialogs.seen.size(), 0);
}

// The box changed after the search (cleared with Esc, or typed into without
// Enter): pages still belong to the last search.
void TestSession::pagesFollowTheLastSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("escape");

    QTest::newRow("cleared with Esc") << "" << true;
    QTest::newRow("typed without Enter") << "Киоск" << false;
}

void TestSession::pagesFollowTheLastSearch()
{
    QFETCH(QString, typed);
    QFETCH(bool, escape);

    QVERIFY(serveSeed(80));
    QVERIFY(openSession());
    QLineEdit *box = core->mainWindow()->findChild<QLineEdit *>(QStringLiteral("lineEditSearch"));
    box->setText(QStringLiteral("Точка"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(waitUntil([this] { return core->paginator()->count() == 40; }));
    QVERIFY(waitForPage());
    if (escape) {
        QVERIFY(FrameDriver::activate(core->mainWindow()));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);
    } else
        box->setText(typed);
    QCOMPARE(box->text(), typed);

    const int mark = server.requestMark();
    QVERIFY(clickPaginator("2"));
    QVERIFY(waitUntil([this] { return core->paginator()->currentPage() == 1; }));
    QVERIFY(waitForPage());
    const QList<PageQuery> queries = pageQueries(server.requestsSince(mark));
    QCOMPARE(queries.size(), 1);
    QCOMPARE(queries.at(0).search, QStringLiteral("Точка"));
    QCOMPARE(queries.at(0).skip, 25);
    QCOMPARE(queries.at(0).take, 15);
    QCOMPARE(pointIds(shownList()).value(0), 52);
    QCOMPARE(paginatorLabel(core->paginator()), QStringLiteral("(26-40 / 40)"));
}

// Pages the server counts oddly: a total below zero pages through nothing;
// the last page of the largest total asks for the points left on it.
void TestSession::serverTotals_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("take");
    QTest::addColumn<QString>("label");

    QTest::newRow("a total below zero") << -7 << 0 << 0 << 25 << "(0-0 / 0)";
    QTest::newRow("the last page of the largest total")
        << INT_MAX << 85899345 << 2147483625 << 22 << "(2147483626-2147483647 / 2147483647)";
}

void TestSession::serverTotals()
{
    QFETCH(int, total);
    QFETCH(int, page);
    QFETCH(int, skip);
    QFETCH(int, take);
    QFETCH(QString, label);

    QVERIFY(serveSeed(80));
    QVERIFY(openSession());
    server.addFault(faultRule("GET", "points", emptyPageAction(total)));
    DialogWatch dialogs;
    int mark = server.requestMark();
    QVERIFY(askForPage(0));
    if (page != 0) {
        mark = server.requestMark();
        QVERIFY(askForPage(page));
    }

    const QList<PageQuery> queries = pageQueries(server.requestsSince(mark));
    QCOMPARE(queries.size(), 1);
    QCOMPARE(queries.at(0).skip, skip);
    QCOMPARE(queries.at(0).take, take);
    QCOMPARE(paginatorLabel(core->paginator()), label);
    QCOMPARE(core->paginator()->count(), std::max(total, 0));
    QCOMPARE(core->paginator()->currentPage(), page);
    QCOMPARE(dialogs.seen.size(), 0);
}

// A point kind allows a handful of users; a point that the server lists
// with 100,000 is shown with a bounded number of rows and a count of the
// rest, and the rest of the page as usual.
void TestSession::crowdedPoint()
{
    QVERIFY(serveSeed(80));
    QJsonObject crowd
        = faultRule("GET", "points", QJsonObject { { "type", "crowd" }, { "count", 100000 } });
    crowd.insert("times", 1);
    server.addFault(crowd);
    QVERIFY(openSession());

    const QVector<PointItemListView *> rows = core->view()->pointRows();
    QCOMPARE(rows.size(), 25);
    UserListView *users = rows.at(0)->userList();
    QCOMPARE(users->userRows().size(), 100);
    QCOMPARE(users->findChildren<UserItemListView *>().size(), 100);
    auto *more = users->findChild<QLabel *>(QStringLiteral("labelMoreUsers"));
    QVERIFY(more && more->isVisible());
    QCOMPARE(more->text(), QStringLiteral("Users not shown: 99900"));
    for (PointItemListView *row : rows.mid(1))
        QVERIFY(row->userList()->userRows().isEmpty());
    QCOMPARE(paginatorLabel(core->paginator()), QStringLiteral("(1-25 / 80)"));
    saveScreenshot(QStringLiteral("session_crowded_point.png"), more);

    QVERIFY(clickPaginator("2"));
    QVERIFY(waitUntil([this] { return core->paginator()->currentPage() == 1; }));
    QVERIFY(!core->view()->pointRows().at(0)->userList()->findChild<QLabel *>(
        QStringLiteral("labelMoreUsers"))->isVisible());
}

// A page of 25 titles of 600,000 characters each: what is laid out, and the
// tool tip, stop at the length the point form takes.
void TestSession::longTitles()
{
    QVERIFY(serveSeed(80));
    server.addFault(
        faultRule("GET", "points", QJsonObject { { "type", "longtexts" }, { "size", 600000 } }));
    QVERIFY(openSession());

    const QVector<PointItemListView *> rows = core->view()->pointRows();
    QCOMPARE(rows.size(), 25);
    for (PointItemListView *row : rows) {
        auto *title = row->findChild<TextCell *>(QStringLiteral("labelTitle"));
        QCOMPARE(title->text().size(), 600000);
        QVERIFY(title->isCut());
        QVERIFY(title->shownText().size() <= 101);
        QCOMPARE(ToolTipText::shownFor(title), title->text().left(100) + QChar(0x2026));
    }
    saveScreenshot(QStringLiteral("session_long_titles.png"));
}

void TestSession::centralWidgets_data()
{
    // Steps: "settings" and "card" open the settings window and the card
    // page from the main window, "form" and "noform" are the view opening
    // and closing a form, "close" closes the settings, "closecard" the card
    // page, "save" saves the settings; "reader" and "noreader" attach and
    // remove a card reader.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("cardButton");

    QTest::newRow("settings, then closed") << QStringList { "settings", "close" } << "" << false;
    QTest::newRow("settings saved") << QStringList { "settings", "save" } << "" << false;
    QTest::newRow("a form announced under the settings waits")
        << QStringList { "settings", "form" } << "settings" << false;
    QTest::newRow("and is shown when the settings close")
        << QStringList { "settings", "form", "close" } << "form" << false;
    QTest::newRow("a form over the list") << QStringList { "form" } << "form" << false;
    QTest::newRow("settings over a form, then closed")
        << QStringList { "form", "settings", "close" } << "form" << false;
    QTest::newRow("the form gone while the settings are in front")
        << QStringList { "form", "settings", "noform", "close" } << "" << false;
    QTest::newRow("a reader shows the card button") << QStringList { "reader" } << "" << true;
    QTest::newRow("which opens the card page")
        << QStringList { "reader", "card" } << "card" << true;
    QTest::newRow("and its removal hides it")
        << QStringList { "reader", "noreader" } << "" << false;
    QTest::newRow("card page over the settings")
        << QStringList { "settings", "reader", "card" } << "card" << true;
    QTest::newRow("closed in reverse order: the settings")
        << QStringList { "settings", "reader", "card", "closecard" } << "settings" << true;
    QTest::newRow("then the list")
        << QStringList { "settings", "reader", "card", "closecard", "close" } << "" << true;
    QTest::newRow("then the form")
        << QStringList { "form", "settings", "reader", "card", "closecard", "close" } << "form"
        << true;
}

void TestSession::centralWidgets()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    QFETCH(bool, cardButton);

    QVERIFY(serveSeed(80));
    QVERIFY(openSession());
    NewMainWindow *window = core->mainWindow();
    SettingsWindow *settings = nullptr;
    NewSmartCardWindow *card = nullptr;
    for (QWidget *widget : QApplication::allWidgets()) {
        settings = settings ? settings : qobject_cast<SettingsWindow *>(widget);
        card = card ? card : qobject_cast<NewSmartCardWindow *>(widget);
    }
    QVERIFY(settings && card);
    auto *cardButtonWidget
        = window->findChild<QToolButton *>(QStringLiteral("toolButtonOpenSmartCard"));
    QVERIFY(cardButtonWidget->isHidden());
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    QPointer<QWidget> form;
    for (const QString &step : steps) {
        if (step == QLatin1String("settings")) {
            emit window->openSettingsClicked();
        } else if (step == QLatin1String("card")) {
            // Under the settings the header is off; the stack is tried all the same.
            if (cardButtonWidget->isEnabled())
                QTest::mouseClick(cardButtonWidget, Qt::LeftButton);
            else
                emit window->openSmartCardClicked();
        } else if (step == QLatin1String("form")) {
            core->view()->addPoint();
            QVERIFY(!announced.isEmpty());
            form = announced.last().at(0).value<IView *>()->widget();
        } else if (step == QLatin1String("noform")) {
            emit static_cast<NewBaseWidget *>(form.data())->closeClicked();
            QVERIFY(!announced.last().at(0).value<IView *>());
        } else if (step == QLatin1String("close")) {
            emit settings->closeClicked();
        } else if (step == QLatin1String("closecard")) {
            emit card->closeClicked();
        } else if (step == QLatin1String("save")) {
            emit settings->saveButtonClicked();
        } else if (step == QLatin1String("reader")) {
            cards->addReader(QStringLiteral("Reader A"));
            QVERIFY(waitUntil([&] { return !cardButtonWidget->isHidden(); }));
        } else if (step == QLatin1String("noreader")) {
            cards->removeReader(QStringLiteral("Reader A"));
            QVERIFY(waitUntil([&] { return cardButtonWidget->isHidden(); }));
        }
    }
    const QMap<QString, QWidget *> widgets { { "settings", settings }, { "card", card },
        { "form", form.data() } };
    // The overlay shows its widget inside the main window and leaves the
    // list's controls off meanwhile.
    QVERIFY(waitUntil([&] {
        for (auto it = widgets.begin(); it != widgets.end(); ++it) {
            const bool isShown
                = it.value() && it.value()->isVisible() && window->isAncestorOf(it.value());
            if (isShown != (it.key() == shown))
                return false;
        }
        return true;
    }));
    auto *addPoint = window->findChild<QPushButton *>(QStringLiteral("pushButtonAddPoint"));
    QCOMPARE(addPoint->isEnabled(), shown.isEmpty());
    QCOMPARE(!cardButtonWidget->isHidden(), cardButton);
    if (shown == QLatin1String("card"))
        QVERIFY(!card->isWriteMode());
}

void TestSession::expiryWhileLoading_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("in the data chain") << "pointtypes";
    QTest::newRow("on the first page") << "points";
}

// The session expires before the first page: the core deletes the session
// inside the client's signal; no window and no list is left behind.
void TestSession::expiryWhileLoading()
{
    QFETCH(QString, path);

    QVERIFY(serveSeed(80));
    server.addFault(faultRule("GET", path, errorAction("SessionExpired", 401)));
    QVERIFY(startSession(QString::fromLatin1(DealerServer::NorthIden), "oper1", "demo-oper1"));
    QVERIFY(waitUntil([this] { return core->disconnected == 1; }));
    QTest::qWait(100);
    QCOMPARE(core->disconnected, 1);
    QCOMPARE(core->canceled, 0);
    QVERIFY(sessionEnded());
}

// An answer that ends the session arrives while an error dialog of the
// session waits: the dialog ends, and nothing runs on after it.
void TestSession::expiryDuringAnErrorDialog()
{
    QVERIFY(serveSeed(80));
    QVERIFY(openSession());
    server.addFault(faultRule("GET", "points", errorAction("Internal", 500)));
    server.addFault(faultRule("GET", "localities", errorAction("SessionExpired", 401)));
    DialogWatch dialogs;
    dialogs.answer = [this](NewDialogWidget *) {
        emit core->view()->signaler->searchLocalitiesClicked(QStringLiteral("Мос"));
    };
    emit core->paginator()->pageClicked(0);
    QVERIFY(waitUntil([this] { return core->disconnected == 1; }));
    QVERIFY(waitUntil([] { return DialogWatch::openDialogs() == 0; }));
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen.at(0).title, QStringLiteral("Error load a point list"));
    QVERIFY(sessionEnded());
}

// The address step of a point update meets an expired session: one
// disconnected, no result for the view, the session gone.
void TestSession::pointUpdateExpires()
{
    QVERIFY(serveSeed(80));
    QVERIFY(openSession());
    server.addFault(faultRule("PUT", "points/*/location", errorAction("SessionExpired", 401)));
    IStagePoint *point = shownList()->item(0)->point();
    point->title()->setNewValue(QStringLiteral("Новое название"));
    AddressRecord address = point->address()->value();
    address.street = QStringLiteral("ул. Новая");
    point->address()->setNewValue(address);
    const int mark = server.requestMark();
    emit core->view()->signaler->pointUpdated(point);
    QVERIFY(waitUntil([this] { return core->disconnected == 1; }));
    QTest::qWait(100);
    QCOMPARE(core->disconnected, 1);
    QCOMPARE(methodsAndPaths(server.requestsSince(mark)),
        (QStringList { "PUT Points/1", "PUT Points/1/Location" }));
    QVERIFY(sessionEnded());
}

// The session goes while the card page runs a sequence (which lets events
// run at each progress line): the page leaves the main window and goes once
// its sequence has returned.
void TestSession::deletedDuringACardSequence()
{
    QVERIFY(serveSeed(80));
    QVERIFY(openSession());
    cards->addReader(QStringLiteral("Reader A"));
    cards->insertCard(QStringLiteral("Reader A"), std::make_shared<Acos3Card>());
    auto *button
        = core->mainWindow()->findChild<QToolButton *>(QStringLiteral("toolButtonOpenSmartCard"));
    QVERIFY(waitUntil([button] { return !button->isHidden(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    QPointer<NewSmartCardWindow> card = core->mainWindow()->findChild<NewSmartCardWindow *>();
    QVERIFY(card);
    card->findChild<LineEditInputFieldView *>()->setValue(QStringLiteral("12345678"));
    // The page's own message at the end of its sequence is answered.
    DialogWatch dialogs;
    bool deletedInSequence = false;
    connect(card->findChild<QTextEdit *>(), &QTextEdit::textChanged, this, [&] {
        if (!core || !card->isBusy())
            return;
        deletedInSequence = true;
        core.reset();
    });
    QVERIFY(waitUntil([&] { return card->isButtonEnabled(); }));
    emit card->buttonClicked();
    QVERIFY(deletedInSequence);
    QVERIFY(waitUntil([&] { return !card; }));
    QCOMPARE(visibleTopLevels<NewMainWindow>(), 0);
}

QTEST_MAIN(TestSession)
#include "testsession.moc"
