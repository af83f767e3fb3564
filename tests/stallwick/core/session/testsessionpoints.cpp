/*
 * Drives the point screens of a signed-in session end to end against a test dealer server. Each
 * test signs in, waits for the main window and one watched point list, then works the point and
 * address forms by setting field values and emitting their signals. It then checks the requests
 * the server logged since a mark, the point objects' state and the dialogs shown. A QSignalSpy on
 * the signaler's viewChanged records each newly current view, and the last one recorded is how a
 * test finds an open form or notices it closing. Fault rules added to the server make a chosen
 * step fail or lose its answer.
 */
#include "dealerserver.h"
#include "restclienttestsupport.h"
#include "sessiontestsupport.h"
#include "testhome.h"
#include "windowlook.h"

#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/core/session/session.h"

#include "panelry/abstractfieldview.h"
#include "panelry/labelfieldview.h"
#include "panelry/newdialogwidget.h"
#include "platform/ledgerpane/addressview.h"
#include "platform/ledgerpane/pointitemlistview.h"
#include "platform/ledgerpane/pointlistview.h"
#include "platform/ledgerpane/pointview.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QUrlQuery>

#include <memory>

using namespace RestClientTestSupport;
using namespace SessionTestSupport;

namespace {

// Fills one form field found by object name, e.g. set(form, "fieldTitle", ...) sets the
// AbstractFieldView named fieldTitle among the form's children.
void set(QWidget *form, const char *field, const QVariant &value)
{
    form->findChild<AbstractFieldView *>(QLatin1String(field))->setValue(value);
}

QJsonObject bodyOf(const QJsonObject &entry)
{
    // The server log holds a request body as a JSON string under "body"; it is parsed back, and
    // text that is not a JSON object yields an empty object.
    return QJsonDocument::fromJson(entry.value("body").toString().toUtf8()).object();
}

template<class Form> Form *lastAnnounced(const QSignalSpy &announced)
{
    // The latest emission carries the new current view as its first argument; null comes back when
    // nothing was announced, when that view is null, or when it is not a Form, so a null
    // lastAnnounced<IView> means the last announcement carried no view.
    return announced.isEmpty() ? nullptr
                               : dynamic_cast<Form *>(announced.last().at(0).value<IView *>());
}

// With a language, the program's look and, for "ru", its Russian while a test runs; the test
// icons and English come back at the end.
class LanguageLook
{
public:
    // An empty language leaves the look untouched, so rows with "" run on the test icons; for "ru"
    // the translator is installed only if the Russian file loads, and otherwise text() gives back
    // the English source.
    LanguageLook(const QString &language, const QString &testIcons)
        : language(language), testIcons(testIcons)
    {
        if (language.isEmpty())
            return;
        StallwickResources::applyLook();
        if (language == QLatin1String("ru") && russian.load(WindowLook::russian()))
            QCoreApplication::installTranslator(&russian);
    }
    // Undoes the constructor: translator removed, style sheet cleared, test icons installed again
    // from the folder passed in.
    ~LanguageLook()
    {
        if (language.isEmpty())
            return;
        QCoreApplication::removeTranslator(&russian);
        qApp->setStyleSheet(QString());
        installTestIcons(testIcons);
    }

    // The text as the operator reads it in the language.
    QString text(const char *context, const char *source) const
    {
        // An empty translator means none was loaded, so the expected text is the source itself.
        return russian.isEmpty() ? QString::fromUtf8(source) : russian.translate(context, source);
    }

private:
    QString language;
    QString testIcons;
    // Kept as a member because an installed translator must stay alive until the destructor
    // removes it.
    QTranslator russian;
};

} // namespace

class TestSessionPoints : public QObject, private ServerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void createThroughTheForm();
    void update_data();
    void update();
    void dealerWithoutAddresses();
    void answerLost_data();
    void answerLost();

private:
    bool openSession(const QString &iden = QString::fromLatin1(DealerServer::NorthIden),
        const QString &login = QStringLiteral("oper1"),
        const QString &password = QStringLiteral("demo-oper1"));
    // Opens the address form from the point form, picks the first hit of a
    // locality search for text, and takes the address.
    bool enterAddress(PointView *form, QSignalSpy &announced, const QString &text);
    PointView *openPointForm(int pointId, QSignalSpy &announced);

    // Fixture state shared by one test run; the session members are rebuilt by openSession in each
    // test and released in cleanup.
    TestHome home;
    QTemporaryDir folder;
    std::unique_ptr<RestClient> client;
    std::unique_ptr<CoreStandIn> core;
    // Set of point lists being watched; openSession waits for exactly one, and cleanup requires
    // none to remain once core and client are gone.
    std::shared_ptr<QSet<IPointList *>> lists;
};

void TestSessionPoints::initTestCase()
{
    QVERIFY(home.isValid());
    QVERIFY(folder.isValid());
    installTestIcons(folder.filePath(QStringLiteral("icons")));
    const QString seed = folder.filePath(QStringLiteral("seed.json"));
    // Server kind 1 is a client point with a device link.
    QVERIFY(writeSeed(seed, 30, { 1 }));
    // The server is started once for all tests; cleanup resets its state after each one.
    QVERIFY(server.start({ QStringLiteral("--seed"), seed }));
    // Every later SSL connection takes the test server's trusting configuration as default.
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
}

void TestSessionPoints::cleanup()
{
    // The core is built over client.get(), so it is released first; releasing the client first
    // would leave the core holding a dangling pointer.
    core.reset();
    client.reset();
    // With core and client gone, any watched list or dialog still open would leak into the next
    // test, so both counts must be zero.
    QCOMPARE(lists->size(), 0);
    QCOMPARE(DialogWatch::openDialogs(), 0);
    resetServer();
}

bool TestSessionPoints::openSession(
    const QString &iden, const QString &login, const QString &password)
{
    // A failed sign-in yields null and the test fails on its QVERIFY before any core exists.
    client = signedIn(iden, login, password);
    if (!client)
        return false;
    lists = watchLists(client.get());
    core = std::make_unique<CoreStandIn>(client.get());
    // The core is started with true only for the Steppe dealer.
    core->start(iden == QLatin1String(DealerServer::SteppeIden));
    // Tests then read the single watched list through lists->begin().
    return waitUntil([this] {
        NewMainWindow *window = core->mainWindow();
        return window && window->isVisible() && window->isEnabled() && lists->size() == 1;
    });
}

bool TestSessionPoints::enterAddress(PointView *form, QSignalSpy &announced, const QString &text)
{
    // Clicking the address label should announce an AddressView as the current view.
    emit form->findChild<LabelFieldView *>(QStringLiteral("fieldAddress"))->clicked();
    auto *address = lastAnnounced<AddressView>(announced);
    if (!address)
        return false;
    set(address, "fieldLocality", text);
    // Return in the locality field starts the search; hits arrive later in the line edit's
    // completer, hence the wait for a non-empty completion model.
    emit address->findChild<AbstractFieldView *>(QStringLiteral("fieldLocality"))->returnPressed();
    QCompleter *completer = address->findChild<QLineEdit *>()->completer();
    if (!waitUntil([completer] { return completer->completionModel()->rowCount() > 0; }))
        return false;
    QAbstractItemView *popup = completer->popup();
    // The first hit is made current in the popup and also sent through activated, as an operator's
    // pick would do.
    popup->setCurrentIndex(completer->completionModel()->index(0, 0));
    emit completer->activated(completer->completionModel()->index(0, 0));
    set(address, "fieldStreet", QStringLiteral("ул. Новая"));
    set(address, "fieldBuilding", QStringLiteral("7"));
    set(address, "fieldBuildingType", QStringLiteral("2"));
    // Accepting the address must bring the point form back, so success means that same form is
    // again the last announced view.
    emit address->buttonClicked();
    return lastAnnounced<PointView>(announced) == form;
}

PointView *TestSessionPoints::openPointForm(int pointId, QSignalSpy &announced)
{
    // Every row whose point has the id gets openPointClicked; the form returned is whatever the
    // spy announced last, or null if nothing was.
    for (PointItemListView *row : core->view()->pointRows()) {
        if (row->item() && row->item()->point()->id()->value() == pointId)
            emit row->openPointClicked(row->item());
    }
    return lastAnnounced<PointView>(announced);
}

// A new point from the form: title, kind, an address from a locality hit,
// the device link; it lands on the server and first in the list.
void TestSessionPoints::createThroughTheForm()
{
    // Uses the default dealer and operator from openSession.
    QVERIFY(openSession());
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    QTest::mouseClick(
        core->mainWindow()->findChild<QPushButton *>(QStringLiteral("pushButtonAddPoint")),
        Qt::LeftButton);
    auto *form = lastAnnounced<PointView>(announced);
    QVERIFY(form);
    set(form, "fieldTitle", QStringLiteral("Новая точка"));
    set(form, "fieldType", QString::number(int(PointType::FenClient)));
    // The mark is taken after the form opens, so the logged requests begin with the locality
    // search.
    const int mark = server.requestMark();
    QVERIFY(enterAddress(form, announced, QStringLiteral("Хим")));
    set(form, "fieldSerial", QStringLiteral("unset"));
    DialogWatch dialogs;
    emit form->buttonClicked();
    // Saving closes the form, which shows as a last announcement carrying no view.
    QVERIFY(waitUntil([&] { return !lastAnnounced<IView>(announced); }));

    const QList<QJsonObject> requests = server.requestsSince(mark);
    // Exactly two requests: the search for the typed text and the create.
    QCOMPARE(methodsAndPaths(requests), (QStringList { "GET Localities", "POST Points" }));
    QCOMPARE(QUrlQuery(requests.at(0).value("query").toString())
                 .queryItemValue("search", QUrl::FullyDecoded),
        QStringLiteral("Хим"));
    const QJsonObject body = bodyOf(requests.at(1));
    QCOMPARE(body.value("Title").toString(), QStringLiteral("Новая точка"));
    QCOMPARE(body.value("TypeId").toInt(), 1);
    QCOMPARE(body.value("UseSerial").toBool(), true);
    const QJsonObject location = body.value("Location").toObject();
    // The locality value is the one taken from the first search hit.
    QCOMPARE(location.value("Locality").toString(), QStringLiteral("50000003000"));
    QCOMPARE(location.value("Street").toString(), QStringLiteral("ул. Новая"));
    QCOMPARE(location.value("House").toString(), QStringLiteral("7"));
    QCOMPARE(location.value("TypeId").toString(), QStringLiteral("2"));
    // The created point must appear in the first row of the list, with an id above the seeded
    // ones.
    IStagePoint *first = core->view()->pointRows().first()->item()->point();
    QCOMPARE(first->title()->value(), QStringLiteral("Новая точка"));
    QVERIFY(first->id()->value() > 30);
    QCOMPARE(dialogs.seen.size(), 0);
}

void TestSessionPoints::update_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("addressCommitted");

    // A failure of the server's own leaves open whether the address was changed.
    QTest::newRow("the address step fails")
        << "points/*/location" << errorAction("Internal", 500, "Адрес не принят")
        << "Error update a point address\nАдрес не принят\n\n"
           "The server's answer was lost: the server may have changed the point.\n"
           "Search for the point to see what the server holds before changing it again."
        << false;
    // An empty 200 body on the title step makes no dialog and the address counts as committed,
    // unlike the 500 row where one error dialog appears and the address stays changed.
    QTest::newRow("the title step answers with an empty body")
        << "points/*"
        << QJsonObject { { "type", "body" }, { "status", 200 }, { "body", "" },
               { "contentType", "application/json" } }
        << "" << true;
}

// Title and address changed in the form; whatever the address step does,
// the title step is committed.
void TestSessionPoints::update()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, action);
    QFETCH(QString, error);
    QFETCH(bool, addressCommitted);

    QVERIFY(openSession());
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    // A QPointer turns null once the form is deleted, which the waits below rely on.
    const QPointer<PointView> form = openPointForm(2, announced);
    QVERIFY(form);
    IStagePoint *point = form->point();
    set(form, "fieldTitle", QStringLiteral("Новое название"));
    QVERIFY(enterAddress(form, announced, QStringLiteral("Хим")));
    // The fault is added after the address is entered, so the locality search is never hit by it.
    server.addFault(faultRule("PUT", path, action));
    DialogWatch dialogs;
    const int mark = server.requestMark();
    emit form->buttonClicked();
    // Waits for both PUTs and for the form either closing or leaving its wait state.
    QVERIFY(waitUntil([&] {
        return server.requestMark() >= mark + 2 && (!form || !form->isWaitStateEnabled());
    }));

    QCOMPARE(methodsAndPaths(server.requestsSince(mark)),
        (QStringList { "PUT Points/2", "PUT Points/2/Location" }));
    QCOMPARE(point->title()->value(), QStringLiteral("Новое название"));
    // In both rows the title ends committed, whatever the address step did.
    QVERIFY(!point->title()->isChanged());
    QCOMPARE(point->address()->isChanged(), !addressCommitted);
    QCOMPARE(dialogs.seen.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty()) {
        QCOMPARE(dialogs.seen.at(0).title, QStringLiteral("Error update a point"));
        QCOMPARE(dialogs.seen.at(0).text, error);
        QVERIFY(dialogs.seen.at(0).isError);
        // On error the form stays open with its own error text.
        QCOMPARE(form->errorText(), QStringLiteral("Point edit error"));
    } else {
        // Without an error the form closes by itself.
        QVERIFY(waitUntil([&] { return !form; }));
    }
}

// A dealer whose country has no addresses: no location types, no locality
// search, no address in a new point.
void TestSessionPoints::dealerWithoutAddresses()
{
    // The mark comes before sign-in, so requests made while the session opens are checked too.
    const int mark = server.requestMark();
    QVERIFY(openSession(QString::fromLatin1(DealerServer::SteppeIden), "steppe", "demo-steppe"));
    // The Steppe dealer's list begins with point 301.
    QCOMPARE(pointIds(*lists->begin()).value(0), 301);
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    core->view()->addPoint();
    auto *form = lastAnnounced<PointView>(announced);
    QVERIFY(form);
    // The address field is hidden on this form.
    QVERIFY(!form->findChild<LabelFieldView *>(QStringLiteral("fieldAddress"))->isVisibleTo(form));
    set(form, "fieldTitle", QStringLiteral("Степная точка"));
    set(form, "fieldType", QString::number(int(PointType::Pos)));
    emit form->buttonClicked();
    QVERIFY(waitUntil([&] { return !lastAnnounced<IView>(announced); }));

    const QList<QJsonObject> requests = server.requestsSince(mark);
    const QStringList paths = methodsAndPaths(requests);
    QVERIFY(!paths.contains("GET Points/LocationTypes"));
    QVERIFY(!paths.contains("GET Localities"));
    QCOMPARE(paths.last(), QStringLiteral("POST Points"));
    // The create body carries no Location key at all.
    QVERIFY(!bodyOf(requests.last()).contains("Location"));
}

void TestSessionPoints::answerLost_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<QString>("language");

    // A reset with done set drops the connection after the server has carried out the request, so
    // the client never gets the answer.
    const QJsonObject lostAfterTheChange { { "type", "reset" }, { "done", true } };
    QTest::newRow("create, the connection reset after the server took it")
        << true << lostAfterTheChange << true << "en";
    QTest::newRow("create, the connection reset after the server took it, in Russian")
        << true << lostAfterTheChange << true << "ru";
    QTest::newRow("change, the connection reset after the server took it")
        << false << lostAfterTheChange << true << "";
    // A plain refusal: the dialog should show only the server's message.
    QTest::newRow("create, refused by the server")
        << true << errorAction("InvalidRequest", 400, "Название занято") << false << "";
}

// A point's create or change whose answer was lost may have been carried out: the message says
// so and sends the operator to search for the point first. A refusal of the server's says only
// what the server said.
void TestSessionPoints::answerLost()
{
    QFETCH(bool, isNew);
    QFETCH(QJsonObject, action);
    QFETCH(bool, lost);
    QFETCH(QString, language);

    QVERIFY(openSession());
    // Built after the session opens and destroyed at the end of the test, restoring the test icons
    // and English.
    const LanguageLook look(language, folder.filePath(QStringLiteral("icons")));
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    if (isNew)
        core->view()->addPoint();
    const QPointer<PointView> form
        = isNew ? lastAnnounced<PointView>(announced) : openPointForm(2, announced);
    QVERIFY(form);
    set(form, "fieldTitle", QStringLiteral("Точка у моста"));
    if (isNew) {
        set(form, "fieldType", QString::number(int(PointType::FenClient)));
        QVERIFY(enterAddress(form, announced, QStringLiteral("Хим")));
    }
    QJsonObject rule = faultRule(isNew ? "POST" : "PUT", isNew ? "points" : "points/2", action);
    // The fault applies to one request only.
    rule.insert("times", 1);
    server.addFault(rule);
    DialogWatch dialogs;
    // Each dialog shown is captured as a screenshot when a language is set, then accepted so the
    // test can go on.
    dialogs.answer = [&](NewDialogWidget *shown) {
        if (!language.isEmpty())
            WindowLook::saveScreenshot(
                shown, QStringLiteral("session_point_lost_answer_") + language);
        emit shown->buttonClicked();
    };
    const int mark = server.requestMark();
    emit form->buttonClicked();
    QVERIFY(waitUntil([&] { return !form || !form->isWaitStateEnabled(); }));

    QStringList lines;
    // A change reports its failing step first; a create has no such line.
    if (!isNew)
        lines << look.text("QObject", "Error update a point title or activity");
    if (lost) {
        // For a lost answer the lines run: network error, hint, blank line, then what the server
        // may have done and what to do; e.g. "ru" expects each line in Russian, or the English
        // source when no translation loads.
        lines << look.text("QObject", "Network error")
              << look.text("QObject", "Check internet connection or proxy settings") << QString()
              << (isNew ? look.text("Session",
                      "The server's answer was lost: the server may have created the point.")
                        : look.text("Session",
                            "The server's answer was lost: the server may have changed the point."))
              << (isNew ? look.text("Session",
                      "Search for the point by its title before creating it again: it may be "
                      "there already.")
                        : look.text("Session",
                            "Search for the point to see what the server holds before changing it "
                            "again."));
    } else {
        lines << QStringLiteral("Название занято");
    }
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen.at(0).title,
        look.text("Session", isNew ? "Error create a point" : "Error update a point"));
    // The dialog text is these lines joined by newlines, the empty QString giving the blank line.
    QCOMPARE(dialogs.seen.at(0).text, lines.join(QLatin1Char('\n')));
    QCOMPARE(dialogs.seen.at(0).format, Qt::PlainText);
    // The form is still open after the error, so the operator can retry.
    QVERIFY(form);
    const QString sent = isNew ? QStringLiteral("POST Points") : QStringLiteral("PUT Points/2");
    // The request went out exactly once: no automatic retry after the lost answer.
    QCOMPARE(methodsAndPaths(server.requestsSince(mark)).count(sent), 1);
}

// Builds a QApplication-based main that runs every private slot as a test.
QTEST_MAIN(TestSessionPoints)
#include "testsessionpoints.moc"
