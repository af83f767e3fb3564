/*
 * Checks how the REST entity types read JSON and write it back. Each case parses a text into an
 * object, lets one default-built entity read it with fromJson and compares what toJson gives with
 * the expected object. Missing keys, values of the wrong JSON kind and keys in another letter case
 * all show up as the entity's defaults in that output. A table keyed by entity name lets one
 * data-driven slot run every type. The other slots inspect fields right after fromJson, check how
 * session dates are parsed, that the session key never reaches the output, and that the compact
 * form sorts keys.
 */
#include "client/rest/dealerinfo.h"
#include "client/rest/jsonfields.h"
#include "client/rest/locality.h"
#include "client/rest/location.h"
#include "client/rest/locationtype.h"
#include "client/rest/nullitem.h"
#include "client/rest/phone.h"
#include "client/rest/point.h"
#include "client/rest/pointtype.h"
#include "client/rest/session.h"
#include "client/rest/signaturetype.h"
#include "client/rest/user.h"

#include <QJsonDocument>
#include <QtTest>

#include <functional>

namespace {

QJsonObject parseObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // A test text that is not a JSON object aborts the whole run, so a typo in a row fails loudly
    // instead of quietly comparing two empty objects.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("test JSON is not an object: %s", text.constData());
    return document.object();
}

// The entity starts default-built, so the expected output of a row shows the default for every key
// that the input lacked or gave in the wrong kind.
template<typename Entity> QJsonObject readThenWrite(const QJsonObject &input)
{
    Entity entity;
    entity.fromJson(input);
    return entity.toJson();
}

QJsonObject readThenWrite(const QString &entityName, const QJsonObject &input)
{
    // Built once, on the first call. For a name not in the table, value() returns an empty
    // std::function, and calling that throws std::bad_function_call, so every entity column must
    // use a key listed here.
    static const QHash<QString, std::function<QJsonObject(const QJsonObject &)>> readers {
        { "DealerInfo", readThenWrite<Rest::DealerInfo> },
        { "LocationType", readThenWrite<Rest::LocationType> },
        { "SignatureType", readThenWrite<Rest::SignatureType> },
        { "User", readThenWrite<Rest::User> },
        { "Phone", readThenWrite<Rest::Phone> },
        { "Locality", readThenWrite<Rest::Locality> },
        { "Location", readThenWrite<Rest::Location> },
        { "Point", readThenWrite<Rest::Point> },
        { "Session", readThenWrite<Rest::Session> },
        { "PointType", readThenWrite<Rest::PointType> },
        { "NullItem", readThenWrite<Rest::NullItem> },
    };
    return readers.value(entityName)(input);
}

// A Location written after reading nothing: every text is empty, and the nested locality is still
// written with its three empty texts rather than left out.
const QByteArray emptyLocation = R"({"TypeId": "", "Street": "", "House": "",
          "Locality": {"Code": "", "Region": "", "Locality": ""}})";

// A Point written after reading nothing: both ids are -1, texts are empty, Active is false, there
// are no users, and the empty location is nested inside. It is the expected output of every point
// row whose input cannot be read.
QByteArray defaultPoint()
{
    return R"({"Id": -1, "TypeId": -1, "Title": "", "Serial": "", "Active": false, "Users": [],
               "Location": )"
        + emptyLocation + "}";
}

} // namespace

class TestRestEntities : public QObject
{
    Q_OBJECT

private slots:
    void readAndWrite_data();
    void readAndWrite();
    void pointFields();
    void sessionDates_data();
    void sessionDates();
    void sessionKeyIsNeverWritten();
    void compactOutputSortsKeys_data();
    void compactOutputSortsKeys();
};

void TestRestEntities::readAndWrite_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("written");

    // Each row names the entity, the input text and the object toJson must give. A value is taken
    // only when its key matches exactly and its JSON kind is the expected one; otherwise the
    // default stays.
    QTest::newRow("dealer info, all keys")
        << "DealerInfo"
        << QByteArray(R"({"Title": "T", "AgentName": "A", "IsPinVerification": true})")
        << QByteArray(R"({"Title": "T", "AgentName": "A", "IsPinVerification": true})");
    QTest::newRow("dealer info, no keys")
        << "DealerInfo" << QByteArray("{}")
        << QByteArray(R"({"Title": "", "AgentName": "", "IsPinVerification": false})");
    // Nothing is converted: a number for a text, null, and the text "true" for a flag all fall
    // back to defaults.
    QTest::newRow("dealer info, wrong kinds")
        << "DealerInfo"
        << QByteArray(R"({"Title": 5, "AgentName": null, "IsPinVerification": "true"})")
        << QByteArray(R"({"Title": "", "AgentName": "", "IsPinVerification": false})");
    // Key names must match in their exact letter case, so none of these keys is read.
    QTest::newRow("dealer info, keys in another case")
        << "DealerInfo"
        << QByteArray(R"({"title": "T", "AGENTNAME": "A", "isPinVerification": true})")
        << QByteArray(R"({"Title": "", "AgentName": "", "IsPinVerification": false})");

    // Keys the entity does not know, such as Extra, are dropped from the output.
    QTest::newRow("location type")
        << "LocationType" << QByteArray(R"({"Id": "3", "Title": "Shop", "Extra": 1})")
        << QByteArray(R"({"Id": "3", "Title": "Shop"})");
    // The Id of a location type is a text, so a JSON number is not taken, and an array for Title
    // is not read either.
    QTest::newRow("location type, numeric id")
        << "LocationType" << QByteArray(R"({"Id": 7, "Title": ["Shop"]})")
        << QByteArray(R"({"Id": "", "Title": ""})");
    QTest::newRow("signature type")
        << "SignatureType" << QByteArray(R"({"Id": "capi", "Title": "CryptoAPI"})")
        << QByteArray(R"({"Id": "capi", "Title": "CryptoAPI"})");
    QTest::newRow("signature type, null id") << "SignatureType" << QByteArray(R"({"Id": null})")
                                             << QByteArray(R"({"Id": "", "Title": ""})");

    QTest::newRow("user")
        << "User"
        << QByteArray(R"({"Login": "op1", "Name": "Ann", "Active": true, "SignatureType": "pwd"})")
        << QByteArray(R"({"Login": "op1", "Name": "Ann", "Active": true, "SignatureType": "pwd"})");
    QTest::newRow("user, number for flag and text")
        << "User" << QByteArray(R"({"Login": 12, "Active": 1, "SignatureType": {}})")
        << QByteArray(R"({"Login": "", "Name": "", "Active": false, "SignatureType": ""})");

    QTest::newRow("phone") << "Phone" << QByteArray(R"({"Phone": "+79001234567"})")
                           << QByteArray(R"({"Phone": "+79001234567"})");
    // A phone given as a JSON number is not read; only a string is.
    QTest::newRow("phone, number")
        << "Phone" << QByteArray(R"({"Phone": 79001234567})") << QByteArray(R"({"Phone": ""})");

    QTest::newRow("locality") << "Locality"
                              << QByteArray(R"({"Code": "77", "Region": "R", "Locality": "L"})")
                              << QByteArray(R"({"Code": "77", "Region": "R", "Locality": "L"})");
    QTest::newRow("locality, number code")
        << "Locality" << QByteArray(R"({"Code": 77})")
        << QByteArray(R"({"Code": "", "Region": "", "Locality": ""})");

    QTest::newRow("location") << "Location"
                              << QByteArray(R"({"TypeId": "2", "Street": "Main", "House": "4a",
                          "Locality": {"Code": "1", "Region": "R", "Locality": "L"}})")
                              << QByteArray(R"({"TypeId": "2", "Street": "Main", "House": "4a",
                          "Locality": {"Code": "1", "Region": "R", "Locality": "L"}})");
    // A locality that is not an object leaves the whole nested default. In the next row the
    // numeric TypeId is dropped as well, because that id is a text.
    QTest::newRow("location, array for locality object")
        << "Location" << QByteArray(R"({"Locality": [{"Code": "1"}]})") << emptyLocation;
    QTest::newRow("location, null locality")
        << "Location" << QByteArray(R"({"Locality": null, "TypeId": 2})") << emptyLocation;

    QTest::newRow("point, all keys")
        << "Point"
        << QByteArray(R"({"Id": 17, "TypeId": 5, "Title": "Kiosk", "Serial": "set", "Active": true,
                          "Location": {"TypeId": "1", "Street": "S", "House": "H",
                                       "Locality": {"Code": "C", "Region": "R", "Locality": "L"}},
                          "Users": [{"Login": "a", "Name": "A", "Active": true,
                                     "SignatureType": "md5"}]})")
        << QByteArray(R"({"Id": 17, "TypeId": 5, "Title": "Kiosk", "Serial": "set", "Active": true,
                          "Location": {"TypeId": "1", "Street": "S", "House": "H",
                                       "Locality": {"Code": "C", "Region": "R", "Locality": "L"}},
                          "Users": [{"Login": "a", "Name": "A", "Active": true,
                                     "SignatureType": "md5"}]})");
    QTest::newRow("point, no keys") << "Point" << QByteArray("{}") << defaultPoint();
    // Users must be an array and Location must be an object; any other kind leaves the point's
    // default.
    QTest::newRow("point, null users")
        << "Point" << QByteArray(R"({"Users": null})") << defaultPoint();
    QTest::newRow("point, object for users array")
        << "Point" << QByteArray(R"({"Users": {"Login": "a"}})") << defaultPoint();
    QTest::newRow("point, number for location object")
        << "Point" << QByteArray(R"({"Location": 3})") << defaultPoint();
    // Point ids are ints read only from JSON numbers that are whole and fit in an int. Texts,
    // fractions and out-of-range values all leave -1.
    QTest::newRow("point, texts for ids")
        << "Point" << QByteArray(R"({"Id": "17", "TypeId": "5"})") << defaultPoint();
    QTest::newRow("point, fractional ids")
        << "Point" << QByteArray(R"({"Id": 3.5, "TypeId": -0.25})") << defaultPoint();
    // 1e12 and -3000000000 are whole numbers but fall outside the int range, so both ids stay -1.
    QTest::newRow("point, ids beyond int")
        << "Point" << QByteArray(R"({"Id": 1e12, "TypeId": -3000000000})") << defaultPoint();

    // The session key is read but not written, and the fraction of the seconds is dropped when the
    // date is written.
    QTest::newRow("session")
        << "Session" << QByteArray(R"({"SessionKey": "k", "Create": "2017-03-01T10:20:30.1234567",
                          "Expire": "2017-03-01T11:20:30"})")
        << QByteArray(R"({"Create": "2017-03-01T10:20:30", "Expire": "2017-03-01T11:20:30"})");
    // A space in place of T, or a count of seconds, is not read as a date; each is written as an
    // empty text.
    QTest::newRow("session, unreadable dates")
        << "Session" << QByteArray(R"({"Create": "2017-03-01 10:20:30", "Expire": 1488363630})")
        << QByteArray(R"({"Create": "", "Expire": ""})");

    // MaxUsersCount 3.0 counts as a whole number and is written back as 3.
    QTest::newRow("point type") << "PointType"
                                << QByteArray(R"({"Id": 2, "Description": "D", "MaxUsersCount": 3.0,
                          "SupportSerial": true, "SignatureTypes": ["capi", "pwd"]})")
                                << QByteArray(R"({"Id": 2, "Description": "D", "MaxUsersCount": 3,
                          "SupportSerial": true, "SignatureTypes": ["capi", "pwd"]})");
    QTest::newRow("point type, no keys")
        << "PointType" << QByteArray("{}")
        << QByteArray(R"({"Id": -1, "Description": "", "MaxUsersCount": 0,
                          "SupportSerial": false, "SignatureTypes": []})");
    // A fractional count leaves 0. Entries of SignatureTypes that are not texts become empty texts
    // in place, so the list keeps all four of its slots.
    QTest::newRow("point type, mixed words and fractional count")
        << "PointType"
        << QByteArray(R"({"MaxUsersCount": 3.5, "SignatureTypes": ["capi", 5, null, "pwd"]})")
        << QByteArray(R"({"Id": -1, "Description": "", "MaxUsersCount": 0,
                          "SupportSerial": false, "SignatureTypes": ["capi", "", "", "pwd"]})");
    // A text where an array is expected gives an empty list.
    QTest::newRow("point type, text for words array")
        << "PointType" << QByteArray(R"({"SignatureTypes": "capi"})")
        << QByteArray(R"({"Id": -1, "Description": "", "MaxUsersCount": 0,
                          "SupportSerial": false, "SignatureTypes": []})");

    // NullItem reads nothing and writes an empty object, whatever the input holds.
    QTest::newRow("null item") << "NullItem" << QByteArray(R"({"Anything": [1, 2]})")
                               << QByteArray("{}");
}

void TestRestEntities::readAndWrite()
{
    QFETCH(QString, entity);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, written);

    // QJsonObject equality ignores key order and whitespace, so the expected texts may list keys
    // in any order.
    QCOMPARE(readThenWrite(entity, parseObject(input)), parseObject(written));
}

void TestRestEntities::pointFields()
{
    Rest::Point point;
    // Id 17.0 counts as whole and is read as 17. The location's TypeId is kept as given, spaces
    // included, with no trimming.
    point.fromJson(parseObject(R"({"Id": 17.0, "TypeId": 1, "Title": "Kiosk",
        "Location": {"TypeId": " 2 ", "Locality": {"Code": "C"}},
        "Users": [1, {"Login": "a"}, {"Login": "b", "Active": true}]})"));

    QCOMPARE(point.id, 17);
    QCOMPARE(point.typeId, 1);
    QCOMPARE(point.location.typeId, QStringLiteral(" 2 "));
    QCOMPARE(point.location.locality.code, QStringLiteral("C"));
    // A user entry that is not an object still takes a slot, as a default user with an empty
    // login, so the indexes match the input array.
    QCOMPARE(point.users.size(), 3);
    QCOMPARE(point.users.at(0).login, QString());
    QCOMPARE(point.users.at(1).login, QStringLiteral("a"));
    QCOMPARE(point.users.at(2).active, true);

    // A second read replaces everything the first one left.
    point.fromJson(QJsonObject());
    QCOMPARE(point.id, -1);
    QVERIFY(point.users.isEmpty());
    QCOMPARE(point.location.locality.code, QString());
}

void TestRestEntities::sessionDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    // Dates are read as local time. Any fraction of the seconds after the first dot is ignored,
    // whatever follows it.
    const QDateTime tenTwenty(QDate(2017, 3, 1), QTime(10, 20, 30), Qt::LocalTime);
    QTest::newRow("fraction") << "2017-03-01T10:20:30.1234567" << tenTwenty;
    QTest::newRow("no fraction") << "2017-03-01T10:20:30" << tenTwenty;
    QTest::newRow("empty fraction") << "2017-03-01T10:20:30." << tenTwenty;
    QTest::newRow("cut at the first dot") << "2017-03-01T10:20:30.5.6" << tenTwenty;
    // A zone suffix, a leading dot, an empty text or a day that does not exist each give an
    // invalid QDateTime.
    QTest::newRow("zone suffix") << "2017-03-01T10:20:30Z" << QDateTime();
    QTest::newRow("dot first") << ".2017-03-01T10:20:30" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("no such day") << "2017-02-30T10:20:30" << QDateTime();
}

void TestRestEntities::sessionDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);

    Rest::Session session;
    session.fromJson(QJsonObject { { "Create", text }, { "Expire", text } });

    QCOMPARE(session.create, expected);
    QCOMPARE(session.expire, expected);
    // QDateTime equality compares instants across time specs, so this extra check makes sure that
    // a valid date really is held as local time.
    if (expected.isValid())
        QCOMPARE(session.create.timeSpec(), Qt::LocalTime);
}

void TestRestEntities::sessionKeyIsNeverWritten()
{
    // Any sample key text serves here; the test needs only that these exact bytes never reach the
    // output.
    const QByteArray key = "Zm9vYmFyLXNlc3Npb24ta2V5";
    Rest::Session session;
    session.fromJson(QJsonObject {
        { "SessionKey", QString::fromLatin1(key) }, { "Create", "2017-03-01T10:20:30" } });
    QCOMPARE(session.sessionKey, QString::fromLatin1(key));

    // The compact bytes are searched as a whole, so neither the value nor the key name may appear
    // anywhere in them, nested or not.
    const QByteArray written = Rest::toCompactJson(session.toJson());
    QVERIFY(!written.contains(key));
    QVERIFY(!written.contains("SessionKey"));
}

void TestRestEntities::compactOutputSortsKeys_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QByteArray>("input");
    // The expected bytes are exact: keys sorted at every level, no spaces, and non-ASCII letters
    // kept as they are rather than escaped.
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("dealer info")
        << "DealerInfo" << QByteArray(R"({"Title": "T", "AgentName": "Ä"})")
        << QByteArray(R"({"AgentName":"Ä","IsPinVerification":false,"Title":"T"})");
    // Nested objects are sorted too, and keys missing from the input are still written with their
    // defaults.
    QTest::newRow("nested location")
        << "Location" << QByteArray(R"({"TypeId": "2", "Locality": {"Code": "1"}})")
        << QByteArray(
               R"({"House":"","Locality":{"Code":"1","Locality":"","Region":""},"Street":"","TypeId":"2"})");
    QTest::newRow("null item") << "NullItem" << QByteArray("{}") << QByteArray("{}");
}

void TestRestEntities::compactOutputSortsKeys()
{
    QFETCH(QString, entity);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, bytes);

    // Unlike readAndWrite, this compares bytes, so key order and spacing matter here.
    QCOMPARE(Rest::toCompactJson(readThenWrite(entity, parseObject(input))), bytes);
}

// Runs with a core application only, since no case needs a GUI.
QTEST_GUILESS_MAIN(TestRestEntities)

#include "testrestentities.moc"
