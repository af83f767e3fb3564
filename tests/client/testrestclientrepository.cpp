/*
 * Drives a signed-in RestClient against a local dealer test server and checks its repository side:
 * the ordered chain of reference-data loads, locality lookups, paged and by-id point lists, and
 * the multi-step create and update requests for points and users. A test typically signs in,
 * installs a fault rule on one method and path where it needs a failure, takes a request mark,
 * calls the client, then compares the recorded signals with the requests the server logged since
 * the mark. The update tests also check which staged values were committed and which stay pending
 * after a step fails. The helpers at the top parse logged request entries and poll until enough
 * signals arrive.
 */
#include "dealerserver.h"
#include "restclienttestsupport.h"

#include "platform/data/stagepoint.h"
#include "platform/data/stageuser.h"

#include <QJsonDocument>
#include <QSslConfiguration>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace RestClientTestSupport;

namespace {

using QueryPairs = QList<QPair<QString, QString>>;

// Parses the "body" text of a logged request entry as JSON; an empty body or one that is not a
// JSON object yields an empty object, so a later comparison fails instead of crashing.
QJsonObject bodyOf(const QJsonObject &entry)
{
    return QJsonDocument::fromJson(entry.value("body").toString().toUtf8()).object();
}

QueryPairs queryOf(const QJsonObject &entry)
{
    // Returns the logged query as fully decoded pairs in the order they were sent, so tests check
    // both key order and values, and Cyrillic search text compares as plain text.
    return QUrlQuery(entry.value("query").toString()).queryItems(QUrl::FullyDecoded);
}

// Records the repository's signals by name, in order.
class SignalLog : public QObject
{
public:
    // Connects each watched signal to a lambda whose context is this log, so the connections end
    // when the log is destroyed at the end of a test.
    explicit SignalLog(RestClient *client);

    // One entry per signal in arrival order; tests compare the whole list so both a missing step
    // and an extra signal fail.
    QStringList names;
    // Only signals that carry a Reply add here, so index 0 can differ from names index 0: after a
    // full load chain, replies.at(0) is the "data" reply because the four earlier signals carry
    // none.
    QList<Reply> replies;
    // Lists from pointByIdLoaded; the log owns them and deletes them in its destructor, so tests
    // that use SignalLog must not wrap these lists in unique_ptr as well.
    QList<IPointList *> lists;
    ~SignalLog() override { qDeleteAll(lists); }
};

SignalLog::SignalLog(RestClient *client)
{
    // Both interface bases provide a member named signaler, so the base is named to pick the
    // repository one.
    RepositorySignaler *repository = client->IRepository::signaler;
    connect(repository, &RepositorySignaler::dealerDataLoaded, this,
        [this] { names.append("dealer"); });
    connect(repository, &RepositorySignaler::locationTypesLoaded, this,
        [this] { names.append("location types"); });
    connect(repository, &RepositorySignaler::pointTypesLoaded, this,
        [this] { names.append("point types"); });
    connect(repository, &RepositorySignaler::signatureTypesLoaded, this,
        [this] { names.append("signature types"); });
    // dataLoaded closes the load chain whether it finished or stopped early, so its reply is the
    // one that carries the chain's error text.
    connect(repository, &RepositorySignaler::dataLoaded, this, [this](const Reply &reply) {
        names.append("data");
        replies.append(reply);
    });
    connect(repository, &RepositorySignaler::pointUpdated, this,
        [this](IStagePoint *, const Reply &reply) {
            names.append("point updated");
            replies.append(reply);
        });
    connect(repository, &RepositorySignaler::userUpdated, this,
        [this](IStageUser *, const Reply &reply) {
            names.append("user updated");
            replies.append(reply);
        });
    connect(repository, &RepositorySignaler::pointByIdLoaded, this,
        [this](IPointList *list, const Reply &reply) {
            names.append("point by id");
            replies.append(reply);
            lists.append(list);
        });
    // Session expiry is reported through the access signaler rather than a repository signal,
    // which is why the session-expired rows expect "disconnected".
    connect(client->IAccess::signaler, &AccessSignaler::disconnected, this,
        [this] { names.append("disconnected"); });
}

// Polls the event loop in 10 ms steps and returns true as soon as at least count names are logged,
// or false once more than AnswerWait ms have passed. Because it returns on the first matching
// count, callers that must rule out late extra signals wait a little longer afterwards.
bool waitForNames(const SignalLog &log, int count)
{
    for (int waited = 0; log.names.size() < count; waited += 10) {
        if (waited > AnswerWait)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace

// Qt Test runs each private slot as a test: initTestCase once, init before every test and data
// row, and each _data slot feeds rows to the slot of the same name.
class TestRestClientRepository : public QObject, private ServerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dataChainInOrder();
    void dataChainStops_data();
    void dataChainStops();
    void withoutAddresses();
    void localities();
    void pages_data();
    void pages();
    void pointById_data();
    void pointById();
    void listsWithoutCreator();
    void createPoint_data();
    void createPoint();
    void pointUpdateChain();
    void pointUpdateStops_data();
    void pointUpdateStops();
    void pointUpdateWithoutRequest_data();
    void pointUpdateWithoutRequest();
    void pointTitleAnswer_data();
    void pointTitleAnswer();
    void createUser();
    void userUpdateChain();
    void userUpdateStops_data();
    void userUpdateStops();
    void userKindOnlyChangeSendsTheKey();
};

void TestRestClientRepository::initTestCase()
{
    // Every test needs the server, so a start failure stops the run with the server's own error
    // text.
    QVERIFY2(startServer(), qPrintable(server.errorText()));
}

void TestRestClientRepository::init()
{
    // Tests add fault rules and count requests from a mark without undoing anything, so they rely
    // on this reset running before each of them.
    resetServer();
}

void TestRestClientRepository::dataChainInOrder()
{
    // An empty result means sign-in failed; QVERIFY ends the test before the pointer is used.
    auto client = signedIn();
    QVERIFY(client);
    RepositorySignaler *repository = client->IRepository::signaler;
    QSignalSpy dealer(repository, &RepositorySignaler::dealerDataLoaded);
    QSignalSpy locationTypes(repository, &RepositorySignaler::locationTypesLoaded);
    QSignalSpy pointTypes(repository, &RepositorySignaler::pointTypesLoaded);
    QSignalSpy signatureTypes(repository, &RepositorySignaler::signatureTypesLoaded);
    SignalLog log(client.get());
    // Starts the chain whose order is checked below: dealer, location types, point types,
    // signature types, then data.
    client->loadData();
    QVERIFY(waitForNames(log, 5));
    // Extra wait after the fifth signal so a duplicated or late signal would still show up in the
    // comparison.
    QTest::qWait(20);
    QCOMPARE(log.names,
        (QStringList { "dealer", "location types", "point types", "signature types", "data" }));
    // The first reply is the final "data" one, since the four reference signals carry no Reply.
    QVERIFY(log.replies.at(0).isOk());

    // The first argument of the first dealerDataLoaded emission carries the Dealer parsed from the
    // sign-in dealer's data.
    QCOMPARE(dealer.at(0).at(0).value<Dealer>().name, QStringLiteral("ООО «Корвейн Север»"));
    const auto locations = locationTypes.at(0).at(0).value<LocationTypeMap>();
    // The test server offers five location types; key "1" is checked as a sample.
    QCOMPARE(locations.size(), 5);
    QCOMPARE(locations.value("1"), QStringLiteral("Магазин"));
    // Server types 1 to 7 and 12; server type 2 has no counterpart and is left out.
    const auto kinds = pointTypes.at(0).at(0).value<PointTypeMap>();
    QCOMPARE(kinds.keys(),
        (QList<PointType::Type> { PointType::FenClient, PointType::JavaMobile, PointType::Android,
            PointType::Pos, PointType::Gate, PointType::Cashin, PointType::Admin }));
    const PointType fenClient = kinds.value(PointType::FenClient);
    QCOMPARE(fenClient.type, PointType::FenClient);
    QCOMPARE(fenClient.description, QStringLiteral("АРМ кассира"));
    // Server type 1 maps to FenClient with at most one user and serial support.
    QCOMPARE(fenClient.maxUsersCount, 1);
    QVERIFY(fenClient.supportSerial);
    // Signature types of a point type come back as enum values, here two of them.
    QCOMPARE(fenClient.signatureTypes,
        (QList<SignatureType::Type> { SignatureType::Capi, SignatureType::Md5 }));
    const auto signatures = signatureTypes.at(0).at(0).value<SignatureTypeMap>();
    // Five signature types are loaded, each keyed by its enum value.
    QCOMPARE(signatures.size(), 5);
    QCOMPARE(signatures.value(SignatureType::Pwd), QStringLiteral("Пароль"));
}

void TestRestClientRepository::dataChainStops_data()
{
    // Each row faults one GET path of the chain and lists the signal names expected up to and
    // including the stop; a null text marks rows with no reply to check.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");

    // Failing the first step emits only "data" carrying the error; none of the later loaded
    // signals fire.
    QTest::newRow("dealer") << "me" << errorAction("Permissions", 403, QString())
                            << QStringList { "data" }
                            << "The operator may not perform this operation";
    QTest::newRow("location types")
        << "points/locationtypes" << errorAction("Internal", 503, "")
        << QStringList { "dealer", "data" } << "Server error\nPlease try later";
    // A 200 answer whose body does not have the expected shape is reported as an internal error,
    // and the chain stops before point types are announced.
    QTest::newRow("point types") << "pointtypes"
                                 << QJsonObject { { "type", "body" }, { "body", "{\"Id\": 1}" } }
                                 << QStringList { "dealer", "location types", "data" }
                                 << "Internal error\nPlease contact support";
    // A dropped connection maps to the network error text; the first three steps have already been
    // announced.
    QTest::newRow("signature types")
        << "pointsignaturetypes" << QJsonObject { { "type", "reset" } }
        << QStringList { "dealer", "location types", "point types", "data" }
        << "Network error\nCheck internet connection or proxy settings";
    // Session expiry on step 2 emits "disconnected" instead of "data", so there is no reply and
    // the text is null.
    QTest::newRow("session expired on step 2")
        << "points/locationtypes" << errorAction("SessionExpired", 401)
        << QStringList { "dealer", "disconnected" } << QString();
}

void TestRestClientRepository::dataChainStops()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, action);
    QFETCH(QStringList, names);
    QFETCH(QString, text);

    auto client = signedIn();
    QVERIFY(client);
    // Only the faulted GET path misbehaves; the steps before it are answered normally.
    server.addFault(faultRule("GET", path, action));
    SignalLog log(client.get());
    client->loadData();
    // Waits for exactly as many names as the row expects, then waits again so extra signals after
    // the stop would be caught.
    QVERIFY(waitForNames(log, names.size()));
    QTest::qWait(50);
    QCOMPARE(log.names, names);
    // Session-expired rows have no "data" reply, so replies.at(0) is read only when a text is
    // expected.
    if (!text.isNull()) {
        QVERIFY(!log.replies.at(0).isOk());
        QCOMPARE(log.replies.at(0).textError(), text);
    }
}

void TestRestClientRepository::withoutAddresses()
{
    // Signs in as a different dealer for the address-ignoring path.
    auto client = signedIn(DealerServer::SteppeIden, "steppe", "demo-steppe");
    QVERIFY(client);
    // With addresses ignored, the location-type step and the locality search answer without any
    // request, as the request list at the end shows.
    client->setAddressIgnoreEnabled(true);
    QSignalSpy locationTypes(
        client->IRepository::signaler, &RepositorySignaler::locationTypesLoaded);
    SignalLog log(client.get());
    const int mark = server.requestMark();
    client->loadData();
    QVERIFY(waitForNames(log, 5));
    QVERIFY(log.replies.at(0).isOk());
    // Location types come back as an empty map rather than a failure, and the chain still reaches
    // "data" with an ok reply.
    QVERIFY(locationTypes.at(0).at(0).value<LocationTypeMap>().isEmpty());

    QSignalSpy localities(client->IRepository::signaler, &RepositorySignaler::localitiesLoaded);
    client->loadLocalities(QStringLiteral("Аст"));
    // Compared at once without waiting: when addresses are ignored the signal is emitted inside
    // loadLocalities itself.
    QCOMPARE(localities.count(), 1);
    QVERIFY(localities.at(0).at(0).value<QList<Locality>>().isEmpty());
    QVERIFY(replyAt(localities, 0, 1).isOk());
    // Only the three non-address steps of the chain reach the server; neither location types nor
    // localities are requested.
    QCOMPARE(methodsAndPaths(server.requestsSince(mark)),
        (QStringList { "GET Me", "GET PointTypes", "GET PointSignatureTypes" }));
}

void TestRestClientRepository::localities()
{
    auto client = signedIn();
    QVERIFY(client);
    QSignalSpy loaded(client->IRepository::signaler, &RepositorySignaler::localitiesLoaded);
    const int mark = server.requestMark();
    client->loadLocalities(QStringLiteral("Мыт"));
    // The real search is asynchronous, unlike the address-ignoring case, so this waits for the
    // signal.
    QVERIFY(waitFor(loaded, 1));
    QVERIFY(replyAt(loaded, 0, 1).isOk());
    const auto found = loaded.at(0).at(0).value<QList<Locality>>();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0).code, QStringLiteral("50000004000"));
    QCOMPARE(found.at(0).region, QStringLiteral("Московская область"));
    QCOMPARE(found.at(0).locality, QStringLiteral("Мытищи"));
    // The search text goes out as "search" with a fixed "take" of 10, in that order.
    QCOMPARE(queryOf(server.requestsSince(mark).value(0)),
        (QueryPairs { { "search", "Мыт" }, { "take", "10" } }));

    // Any localities request now gets a 400 with an empty message, so the reply falls back to the
    // generic invalid-request text.
    server.addFault(faultRule("GET", "localities", errorAction("InvalidRequest", 400, "")));
    client->loadLocalities(QString());
    QVERIFY(waitFor(loaded, 2));
    // A failed search still emits, with an empty list next to the error reply.
    QVERIFY(loaded.at(1).at(0).value<QList<Locality>>().isEmpty());
    QCOMPARE(replyAt(loaded, 1, 1).textError(),
        QStringLiteral("Invalid request\nPlease contact support"));
}

void TestRestClientRepository::pages_data()
{
    // skip, take and search go to loadPoints; query is the exact expected query; count is the
    // listed points and total the second signal argument.
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("take");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QueryPairs>("query");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("total");

    // Points of server type 12 (point 3 among them) are counted but not listed.
    QTest::newRow("first page") << 0 << 5 << QString()
                                << QueryPairs { { "includeUsers", "true" }, { "skip", "0" },
                                       { "take", "5" } }
                                << 4 << 300;
    // A later page asks for 50 but lists 46; the total stays 300 because it counts every point.
    QTest::newRow("later page") << 50 << 50 << QString()
                                << QueryPairs { { "includeUsers", "true" }, { "skip", "50" },
                                       { "take", "50" } }
                                << 46 << 300;
    // A search adds "q" before the paging keys; "includeUsers" is always requested.
    QTest::newRow("search") << 0 << 25 << QStringLiteral("Кассир 23")
                            << QueryPairs { { "q", "Кассир 23" }, { "includeUsers", "true" },
                                   { "skip", "0" }, { "take", "25" } }
                            << 2 << 2;
    // No match still gives an ok reply with an empty list and a total of 0.
    QTest::newRow("nothing found")
        << 0 << 25 << QStringLiteral("no such point")
        << QueryPairs { { "q", "no such point" }, { "includeUsers", "true" }, { "skip", "0" },
               { "take", "25" } }
        << 0 << 0;
}

void TestRestClientRepository::pages()
{
    QFETCH(int, skip);
    QFETCH(int, take);
    QFETCH(QString, search);
    QFETCH(QueryPairs, query);
    QFETCH(int, count);
    QFETCH(int, total);

    auto client = signedIn();
    QVERIFY(client);
    QSignalSpy loaded(client->IRepository::signaler, &RepositorySignaler::pointListLoaded);
    const int mark = server.requestMark();
    client->loadPoints(skip, take, search);
    QVERIFY(waitFor(loaded, 1));
    // The receiver owns the emitted list, so it is wrapped here to be freed when the test ends.
    std::unique_ptr<IPointList> list(loaded.at(0).at(0).value<IPointList *>());
    QVERIFY(replyAt(loaded, 0, 2).isOk());
    QVERIFY(list);
    // The list is built through the client's point list creator, once per successful page load.
    QCOMPARE(creatorOf(client.get())->created, 1);
    QCOMPARE(list->count(), count);
    // The second signal argument is the server's total, independent of how many points the page
    // lists.
    QCOMPARE(loaded.at(0).at(1).toInt(), total);
    QCOMPARE(queryOf(server.requestsSince(mark).value(0)), query);
}

void TestRestClientRepository::pointById_data()
{
    // count is the expected list size, with -1 meaning no list at all; text is the expected error,
    // null for an ok reply.
    QTest::addColumn<int>("id");
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("known point") << 5 << QJsonObject() << 1 << QString();
    // Point 40 has a user whose login the server sends with blanks; the client trims it.
    QTest::newRow("user login with blanks") << 40 << QJsonObject() << 1 << QString();
    // A point of the hidden server type gives an empty list with an ok reply, not an error.
    QTest::newRow("point of the hidden kind") << 3 << QJsonObject() << 0 << QString();
    QTest::newRow("unknown point") << 99999 << QJsonObject() << 0 << QString();
    // A 404 is treated as "not found": an empty list, an ok reply, and the server's message is
    // dropped.
    QTest::newRow("404 with a message")
        << 5 << errorAction("NotFound", 404, "Нет такой точки") << 0 << QString();
    // Any other failure gives no list and the generic server error text.
    QTest::newRow("server failure")
        << 5 << errorAction("Internal", 500, "") << -1 << "Server error\nPlease try later";
}

void TestRestClientRepository::pointById()
{
    QFETCH(int, id);
    QFETCH(QJsonObject, action);
    QFETCH(int, count);
    QFETCH(QString, text);

    auto client = signedIn();
    QVERIFY(client);
    // An empty action means the server answers normally; otherwise every by-id GET is faulted.
    if (!action.isEmpty())
        server.addFault(faultRule("GET", "points/*", action));
    QSignalSpy loaded(client->IRepository::signaler, &RepositorySignaler::pointByIdLoaded);
    const int mark = server.requestMark();
    client->loadPointById(id);
    QVERIFY(waitFor(loaded, 1));
    std::unique_ptr<IPointList> list(loaded.at(0).at(0).value<IPointList *>());
    QCOMPARE(replyAt(loaded, 0, 1).textError(), text);
    // The reply is ok exactly when no error text is expected, including the 404 row.
    QCOMPARE(replyAt(loaded, 0, 1).isOk(), text.isNull());
    // By-id loads always ask for the point's users too.
    QCOMPARE(
        queryOf(server.requestsSince(mark).value(0)), (QueryPairs { { "includeUsers", "true" } }));
    // On failure no list is built, so the creator was never called.
    if (count < 0) {
        QVERIFY(!list);
        QCOMPARE(creatorOf(client.get())->created, 0);
        return;
    }
    QVERIFY(list);
    QCOMPARE(creatorOf(client.get())->created, 1);
    QCOMPARE(list->count(), count);
    if (count == 0)
        return;
    IPointItem *item = list->item(0);
    IStagePoint *point = item->point();
    QCOMPARE(point->id()->value(), id);
    // Point 40 only checks the trimmed login and that its serial type is read as Ignored.
    if (id == 40) {
        QCOMPARE(item->user(0)->login()->value(), QStringLiteral("padded40"));
        QCOMPARE(point->serialType()->value(), PointSerialType::Ignored);
        return;
    }
    // Point 5 checks how each server field maps into the point, its address and its two users.
    QCOMPARE(point->title()->value(), QStringLiteral("Супермаркет «Лента», точка 5"));
    QVERIFY(point->active()->value());
    QCOMPARE(point->type()->value(), PointType::JavaMobile);
    QCOMPARE(point->serialType()->value(), PointSerialType::Set);
    const AddressRecord address = point->address()->value();
    QCOMPARE(address.localityCode, QStringLiteral("50000004000"));
    QCOMPARE(address.region, QStringLiteral("Московская область"));
    QCOMPARE(address.locality, QStringLiteral("Мытищи"));
    QCOMPARE(address.street, QStringLiteral("наб. Реки"));
    QCOMPARE(address.house, QStringLiteral("62"));
    QCOMPARE(address.locationTypeId, QStringLiteral("3"));
    QCOMPARE(item->userCount(), 2);
    QCOMPARE(item->user(0)->login()->value(), QStringLiteral("kassa5_1"));
    QCOMPARE(item->user(0)->name()->value(), QStringLiteral("Петров Алексей"));
    QVERIFY(!item->user(0)->active()->value());
    QCOMPARE(item->user(0)->signatureType()->value(), SignatureType::Pwd);
    QVERIFY(item->user(1)->active()->value());
}

// A client whose creator is gone answers page and point loads with a failure,
// never by filling a list that does not exist.
void TestRestClientRepository::listsWithoutCreator()
{
    auto client = signedIn();
    QVERIFY(client);
    // Deletes the client's creator and clears the member so the client sees no creator for the
    // following loads.
    delete client->pointListCreater;
    client->pointListCreater = nullptr;
    QSignalSpy pages(client->IRepository::signaler, &RepositorySignaler::pointListLoaded);
    QSignalSpy byId(client->IRepository::signaler, &RepositorySignaler::pointByIdLoaded);

    client->loadPoints(0, 25, QString());
    client->loadPointById(5);
    // Both loads were issued before waiting, so they run side by side.
    QVERIFY(waitFor(pages, 1));
    QVERIFY(waitFor(byId, 1));

    QCOMPARE(pages.at(0).at(0).value<IPointList *>(), nullptr);
    QCOMPARE(replyAt(pages, 0, 2).isOk(), false);
    // A missing creator is reported as the generic internal error, with a null list in place of a
    // built one.
    QCOMPARE(replyAt(pages, 0, 2).textError(), QString("Internal error\nPlease contact support"));
    QCOMPARE(byId.at(0).at(0).value<IPointList *>(), nullptr);
    QCOMPARE(replyAt(byId, 0, 1).isOk(), false);
}

void TestRestClientRepository::createPoint_data()
{
    // true signs in with addresses in use; false uses the address-ignoring dealer.
    QTest::addColumn<bool>("withAddress");

    QTest::newRow("with address") << true;
    QTest::newRow("addresses ignored") << false;
}

void TestRestClientRepository::createPoint()
{
    QFETCH(bool, withAddress);

    auto client
        = withAddress ? signedIn() : signedIn(DealerServer::SteppeIden, "steppe", "demo-steppe");
    QVERIFY(client);
    client->setAddressIgnoreEnabled(!withAddress);
    AddressRecord address;
    address.localityCode = QStringLiteral("50000004000");
    address.street = QStringLiteral("ул. Новая");
    address.house = QStringLiteral("1");
    address.locationTypeId = QStringLiteral("2");
    // Id 0 marks a new point; the padded title checks that the client trims it before sending.
    StagePoint point(0, QStringLiteral("  Новая точка "), true, address, PointSerialType::Unset,
        PointType::FenClient);
    QSignalSpy created(client->IRepository::signaler, &RepositorySignaler::pointCreated);
    const int mark = server.requestMark();
    client->createPoint(&point);
    QVERIFY(waitFor(created, 1));
    QVERIFY2(replyAt(created, 0, 1).isOk(), qPrintable(replyAt(created, 0, 1).textError()));
    // The signal passes back the very object that was created, now updated in place.
    QCOMPARE(created.at(0).at(0).value<IStagePoint *>(), &point);
    // The server already holds 300 points, so a newly created one gets an id above 300.
    QVERIFY(point.id()->value() > 300);
    QCOMPARE(point.title()->value(), QStringLiteral("Новая точка"));
    QCOMPARE(point.type()->value(), PointType::FenClient);

    const QJsonObject body = bodyOf(server.requestsSince(mark).value(0));
    // FenClient goes out as server type id 1, the same mapping seen in the load chain.
    QCOMPARE(body.value("TypeId").toInt(), 1);
    QCOMPARE(body.value("UseSerial").toBool(), true);
    // The Location object is sent only when addresses are in use, and then carries the locality
    // code and location type id.
    QCOMPARE(body.contains("Location"), withAddress);
    if (withAddress) {
        const QJsonObject location = body.value("Location").toObject();
        QCOMPARE(location.value("Locality").toString(), address.localityCode);
        QCOMPARE(location.value("TypeId").toString(), address.locationTypeId);
    }
}

void TestRestClientRepository::pointUpdateChain()
{
    auto client = signedIn();
    QVERIFY(client);
    // Point 17 starts with committed values; each setNewValue below stages a change that
    // updatePoint must send.
    StagePoint point(17, QStringLiteral("Old"), true, AddressRecord(), PointSerialType::Set,
        PointType::JavaMobile);
    AddressRecord address;
    address.localityCode = QStringLiteral("77000000000");
    address.region = QStringLiteral("Москва");
    address.street = QStringLiteral("ул. Гагарина");
    address.house = QStringLiteral("7");
    address.locationTypeId = QStringLiteral("4");
    point.title()->setNewValue(QStringLiteral("Киоск у вокзала"));
    point.active()->setNewValue(false);
    point.address()->setNewValue(address);
    point.serialType()->setNewValue(PointSerialType::Ignored);
    SignalLog log(client.get());
    const int mark = server.requestMark();
    client->updatePoint(&point);
    QVERIFY(waitForNames(log, 1));
    QVERIFY2(log.replies.at(0).isOk(), qPrintable(log.replies.at(0).textError()));
    const QList<QJsonObject> requests = server.requestsSince(mark);
    // The steps go title and activity, then location, then the serial link; staging Ignored sends
    // a DELETE of the serial.
    QCOMPARE(methodsAndPaths(requests),
        (QStringList { "PUT Points/17", "PUT Points/17/Location", "DELETE Points/17/Serial" }));
    QCOMPARE(bodyOf(requests.at(0)),
        (QJsonObject { { "IsActive", false }, { "Title", "Киоск у вокзала" } }));
    // The location body holds the locality code, street, house and type id; the staged region is
    // not sent.
    QCOMPARE(bodyOf(requests.at(1)),
        (QJsonObject { { "House", "7" }, { "Locality", "77000000000" },
            { "Street", "ул. Гагарина" }, { "TypeId", "4" } }));
    // After a fully successful chain every staged value is committed, so none reports a change.
    for (bool changed : { point.title()->isChanged(), point.active()->isChanged(),
             point.address()->isChanged(), point.serialType()->isChanged() })
        QVERIFY(!changed);
    QCOMPARE(point.address()->value(), address);
}

void TestRestClientRepository::pointUpdateStops_data()
{
    // Each row faults the location PUT; names is the full expected signal list and a null text
    // means no reply.
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");

    // The server's message is appended under a step-specific heading, so the failing step is
    // named.
    QTest::newRow("address refused")
        << errorAction("InvalidRequest", 400, "Адрес не принят") << QStringList { "point updated" }
        << "Error update a point address\nАдрес не принят";
    QTest::newRow("address step fails without message")
        << errorAction("Internal", 500, "") << QStringList { "point updated" }
        << "Error update a point address\nServer error\nPlease try later";
    // Session expiry emits only "disconnected"; no "point updated" follows.
    QTest::newRow("session expired on the address step")
        << errorAction("SessionExpired", 401) << QStringList { "disconnected" } << QString();
}

void TestRestClientRepository::pointUpdateStops()
{
    QFETCH(QJsonObject, action);
    QFETCH(QStringList, names);
    QFETCH(QString, text);

    auto client = signedIn();
    QVERIFY(client);
    server.addFault(faultRule("PUT", "points/*/location", action));
    StagePoint point(17, QStringLiteral("Old"), true, AddressRecord(), PointSerialType::Set,
        PointType::JavaMobile);
    AddressRecord address;
    address.street = QStringLiteral("ул. Новая");
    point.title()->setNewValue(QStringLiteral("New"));
    point.address()->setNewValue(address);
    // The serial change is staged but never sent, because the chain stops at the location step.
    point.serialType()->setNewValue(PointSerialType::Unset);
    SignalLog log(client.get());
    const int mark = server.requestMark();
    client->updatePoint(&point);
    QVERIFY(waitForNames(log, names.size()));
    QTest::qWait(50);
    QCOMPARE(log.names, names);
    if (!text.isNull()) {
        QVERIFY(!log.replies.at(0).isOk());
        QCOMPARE(log.replies.at(0).textError(), text);
    }
    // The title step succeeded and was committed before the failing one, while the address and
    // serial stay staged for a later retry.
    QCOMPARE(point.title()->value(), QStringLiteral("New"));
    QVERIFY(!point.title()->isChanged());
    QVERIFY(point.address()->isChanged());
    QVERIFY(point.serialType()->isChanged());
    // Only the first two steps reach the server; nothing after the failed location step is sent.
    QCOMPARE(methodsAndPaths(server.requestsSince(mark)),
        (QStringList { "PUT Points/17", "PUT Points/17/Location" }));
}

void TestRestClientRepository::pointUpdateWithoutRequest_data()
{
    // 0 means the serial type is left unstaged; otherwise the value is cast to PointSerialType and
    // staged.
    QTest::addColumn<int>("serial");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing changed") << 0 << QString();
    // Staging Set or Other cannot be turned into a request, so the update fails locally with this
    // text.
    QTest::newRow("device link set")
        << int(PointSerialType::Set) << "Error update a linking to device\nInternal error";
    QTest::newRow("device link other")
        << int(PointSerialType::Other) << "Error update a linking to device\nInternal error";
}

void TestRestClientRepository::pointUpdateWithoutRequest()
{
    QFETCH(int, serial);
    QFETCH(QString, text);

    auto client = signedIn();
    QVERIFY(client);
    StagePoint point(17, QStringLiteral("Old"), true, AddressRecord(), PointSerialType::Unset,
        PointType::JavaMobile);
    if (serial)
        point.serialType()->setNewValue(PointSerialType(serial));
    SignalLog log(client.get());
    const int mark = server.requestMark();
    client->updatePoint(&point);
    // Compared without waiting: with nothing to send, "point updated" is emitted inside
    // updatePoint.
    QCOMPARE(log.names, QStringList { "point updated" });
    QCOMPARE(log.replies.at(0).isOk(), text.isNull());
    QCOMPARE(log.replies.at(0).textError(), text);
    // A refused serial change stays staged.
    QCOMPARE(point.serialType()->isChanged(), serial != 0);
    // The wait lets any stray request arrive before confirming that none was sent.
    QTest::qWait(50);
    QCOMPARE(server.requestsSince(mark).size(), 0);
}

// The title step needs only the answer's success; its content is not read.
void TestRestClientRepository::pointTitleAnswer_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");

    // An empty body and a body without an id are both accepted, while a body that is not JSON
    // fails the step.
    QTest::newRow("empty body") << "" << QString();
    QTest::newRow("point without id") << "{\"Title\":\"New\"}" << QString();
    QTest::newRow("not JSON") << "{"
                              << "Error update a point title or activity\nInternal error\n"
                                 "Please contact support";
}

void TestRestClientRepository::pointTitleAnswer()
{
    QFETCH(QString, body);
    QFETCH(QString, text);

    auto client = signedIn();
    QVERIFY(client);
    // Only the PUT of point 17 gets this 200 answer with the row's body; other requests are
    // answered normally.
    server.addFault(faultRule("PUT", "points/17",
        QJsonObject { { "type", "body" }, { "status", 200 }, { "body", body },
            { "contentType", "application/json" } }));
    StagePoint point(17, QStringLiteral("Old"), true, AddressRecord(), PointSerialType::Set,
        PointType::JavaMobile);
    point.title()->setNewValue(QStringLiteral("New"));
    SignalLog log(client.get());
    client->updatePoint(&point);
    QVERIFY(waitForNames(log, 1));
    QCOMPARE(log.names, QStringList { "point updated" });
    QCOMPARE(log.replies.at(0).isOk(), text.isNull());
    QCOMPARE(log.replies.at(0).textError(), text.isNull() ? QString() : text);
    // The title is committed only when the step is accepted; on failure it stays staged.
    QCOMPARE(point.title()->isChanged(), !text.isNull());
}

void TestRestClientRepository::createUser()
{
    auto client = signedIn();
    QVERIFY(client);
    // A fresh public key so the encoded key in the request can be checked exactly.
    const QByteArray publicKey = newPublicKeyBlob();
    QVERIFY(!publicKey.isEmpty());
    StagePoint point(17, QStringLiteral("POS"), true, AddressRecord(), PointSerialType::Set,
        PointType::JavaMobile);
    StageUser user(&point);
    // Padded login and name check that the client trims them both in the request and on the
    // object.
    user.login()->setValue(QStringLiteral("  kassa17 "));
    user.name()->setValue(QStringLiteral(" Иванова Ольга "));
    user.password()->setValue(QStringLiteral("Secret-17"));
    user.signatureType()->setValue(SignatureType::Md5);
    user.publicKey()->setValue(publicKey);
    QSignalSpy created(client->IRepository::signaler, &RepositorySignaler::userCreated);
    const int mark = server.requestMark();
    client->createUser(&user);
    QVERIFY(waitFor(created, 1));
    QVERIFY2(replyAt(created, 0, 1).isOk(), qPrintable(replyAt(created, 0, 1).textError()));
    QCOMPARE(created.at(0).at(0).value<IStageUser *>(), &user);

    const QJsonObject request = server.requestsSince(mark).value(0);
    QCOMPARE(methodsAndPaths({ request }), QStringList { "POST Points/17/Users" });
    // The key and signature type go in a nested "Signature" object of the create request.
    const QJsonObject signature = bodyOf(request).value("Signature").toObject();
    // The key is sent as base64 text.
    QCOMPARE(signature.value("PublicKey").toString(), QString::fromLatin1(publicKey.toBase64()));
    // The signature type is sent by name in lower case.
    QCOMPARE(signature.value("SignatureType").toString(), QStringLiteral("md5"));
    QCOMPARE(user.login()->value(), QStringLiteral("kassa17"));
    QCOMPARE(user.name()->value(), QStringLiteral("Иванова Ольга"));
    QVERIFY(user.active()->value());
    QCOMPARE(user.signatureType()->value(), SignatureType::Md5);
    // No entry of lines may contain the password.
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QStringLiteral("Secret-17")), qPrintable(line));
}

void TestRestClientRepository::userUpdateChain()
{
    auto client = signedIn();
    QVERIFY(client);
    const QByteArray publicKey = newPublicKeyBlob();
    QVERIFY(!publicKey.isEmpty());
    StagePoint point(5, QStringLiteral("Лента"), true, AddressRecord(), PointSerialType::Set,
        PointType::JavaMobile);
    // The user starts with committed values; the staged changes below touch every update step.
    StageUser user(&point, QStringLiteral("kassa5_2"), QStringLiteral("Попов Дмитрий"), true,
        SignatureType::Pwd);
    user.name()->setNewValue(QStringLiteral("Попов Д."));
    user.active()->setNewValue(false);
    user.password()->setNewValue(QStringLiteral("New-secret-5"));
    user.signatureType()->setNewValue(SignatureType::Md5);
    user.publicKey()->setNewValue(publicKey);
    SignalLog log(client.get());
    const int mark = server.requestMark();
    client->updateUser(&user);
    QVERIFY(waitForNames(log, 1));
    QVERIFY2(log.replies.at(0).isOk(), qPrintable(log.replies.at(0).textError()));
    const QList<QJsonObject> requests = server.requestsSince(mark);
    // Three steps in order: name and activity, password, then key with signature type.
    QCOMPARE(methodsAndPaths(requests),
        (QStringList { "PUT Points/5/Users/kassa5_2", "PUT Points/5/Users/kassa5_2/Password",
            "PUT Points/5/Users/kassa5_2/Key" }));
    QCOMPARE(
        bodyOf(requests.at(0)), (QJsonObject { { "IsActive", false }, { "Name", "Попов Д." } }));
    // The key step sends the new key as base64 together with the new signature type name.
    QCOMPARE(bodyOf(requests.at(2)),
        (QJsonObject { { "PublicKey", QString::fromLatin1(publicKey.toBase64()) },
            { "SignatureType", "md5" } }));
    QCOMPARE(user.name()->value(), QStringLiteral("Попов Д."));
    QVERIFY(!user.active()->value());
    QCOMPARE(user.signatureType()->value(), SignatureType::Md5);
    QCOMPARE(user.publicKey()->value(), publicKey);
    // The password is committed after its step, so it is no longer staged.
    QVERIFY(!user.password()->isChanged());

    // Everything is committed, so the same update again sends nothing.
    const int after = server.requestMark();
    client->updateUser(&user);
    // With nothing staged, the second update emits at once with an ok reply.
    QCOMPARE(log.names.size(), 2);
    QVERIFY(log.replies.at(1).isOk());
    QTest::qWait(50);
    QCOMPARE(server.requestsSince(after).size(), 0);
}

void TestRestClientRepository::userUpdateStops_data()
{
    // failingPath is the PUT that is faulted; committedSteps counts steps that succeeded before
    // it; name is the only expected signal.
    QTest::addColumn<QString>("failingPath");
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<int>("committedSteps");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // Failing the first step commits nothing; the message follows a heading for the name step.
    QTest::newRow("name refused") << "points/5/users/kassa5_2"
                                  << errorAction("InvalidRequest", 400, "Имя не принято") << 0
                                  << "user updated"
                                  << "Error update a user name or activity\nИмя не принято";
    QTest::newRow("password refused")
        << "points/5/users/kassa5_2/password"
        << errorAction("InvalidRequest", 400, "Пароль слишком простой") << 1 << "user updated"
        << "Error update a user password\nПароль слишком простой";
    // The key step failing without a message falls back to the server error text under the key
    // heading.
    QTest::newRow("key step fails")
        << "points/5/users/kassa5_2/key" << errorAction("Internal", 500, "") << 2 << "user updated"
        << "Error update a user key or a authorization type\nServer error\nPlease try later";
    // Session expiry on the password step emits only "disconnected", after the name step was
    // committed.
    QTest::newRow("session expired on the password step")
        << "points/5/users/kassa5_2/password" << errorAction("SessionExpired", 401) << 1
        << "disconnected" << QString();
}

// Each step commits what the server took before the next one starts; the
// failed step and the later ones stay open.
void TestRestClientRepository::userUpdateStops()
{
    QFETCH(QString, failingPath);
    QFETCH(QJsonObject, action);
    QFETCH(int, committedSteps);
    QFETCH(QString, name);
    QFETCH(QString, text);

    auto client = signedIn();
    QVERIFY(client);
    server.addFault(faultRule("PUT", failingPath, action));
    StagePoint point(5, QStringLiteral("Лента"), true, AddressRecord(), PointSerialType::Set,
        PointType::JavaMobile);
    StageUser user(&point, QStringLiteral("kassa5_2"), QStringLiteral("Попов Дмитрий"), true,
        SignatureType::Pwd);
    user.name()->setNewValue(QStringLiteral("Попов Д."));
    user.password()->setNewValue(QStringLiteral("New-secret-5"));
    user.signatureType()->setNewValue(SignatureType::Md5);
    SignalLog log(client.get());
    const int mark = server.requestMark();
    client->updateUser(&user);
    QVERIFY(waitForNames(log, 1));
    QTest::qWait(50);
    QCOMPARE(log.names, QStringList { name });
    if (!text.isNull()) {
        QVERIFY(!log.replies.at(0).isOk());
        QCOMPARE(log.replies.at(0).textError(), text);
    }
    const QStringList steps { "PUT Points/5/Users/kassa5_2", "PUT Points/5/Users/kassa5_2/Password",
        "PUT Points/5/Users/kassa5_2/Key" };
    QCOMPARE(
        methodsAndPaths(server.requestsSince(mark)), QStringList(steps.mid(0, committedSteps + 1)));
    // A step's values stay staged unless that step succeeded; in the name row both name and
    // password remain staged.
    QCOMPARE(user.name()->isChanged(), committedSteps < 1);
    QCOMPARE(user.password()->isChanged(), committedSteps < 2);
    // No row lets the key step succeed, so the signature type is staged in every row.
    QVERIFY(user.signatureType()->isChanged());
    if (committedSteps >= 1)
        QCOMPARE(user.name()->value(), QStringLiteral("Попов Д."));
    // The password must not show up in any entry of lines, even when its step fails.
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QStringLiteral("New-secret-5")), qPrintable(line));
}

void TestRestClientRepository::userKindOnlyChangeSendsTheKey()
{
    auto client = signedIn();
    QVERIFY(client);
    server.addFault(faultRule("PUT", "points/5/users/*/key", errorAction("Internal", 500, "")));
    StagePoint point(5, QStringLiteral("Лента"), true, AddressRecord(), PointSerialType::Set,
        PointType::JavaMobile);
    StageUser user(&point, QStringLiteral("kassa5_1"), QStringLiteral("Петров Алексей"), false,
        SignatureType::Pwd);
    // setValue stores a committed key, so only the signature type is staged below.
    user.publicKey()->setValue(QByteArray("stored key"));
    user.signatureType()->setNewValue(SignatureType::Md5);
    SignalLog log(client.get());
    const int mark = server.requestMark();
    client->updateUser(&user);
    QVERIFY(waitForNames(log, 1));
    const QList<QJsonObject> requests = server.requestsSince(mark);
    // A change of signature type alone still goes through the key step, which resends the stored
    // key.
    QCOMPARE(methodsAndPaths(requests), QStringList { "PUT Points/5/Users/kassa5_1/Key" });
    QCOMPARE(bodyOf(requests.at(0)).value("PublicKey").toString(),
        QString::fromLatin1(QByteArray("stored key").toBase64()));
    QCOMPARE(log.replies.at(0).textError(),
        QStringLiteral("Error update a user key or a authorization type\nServer error\n"
                       "Please try later"));
    // The failed key step leaves the signature type staged.
    QVERIFY(user.signatureType()->isChanged());
}

// Runs the tests with a QCoreApplication, which provides the event loop the network replies and
// waits need.
QTEST_GUILESS_MAIN(TestRestClientRepository)

#include "testrestclientrepository.moc"
