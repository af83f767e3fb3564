/*
 * Runs the dealer REST client against a local DealerServer that records every request and can be
 * told, per test, to answer with a chosen fault. initTestCase starts the server, makes the process
 * trust its certificate, signs in once and keeps that session for most tests, and init clears the
 * faults before each test. Each test makes a fresh client through signedApi or newApi, adds a
 * fault, runs one operation, then compares the reply's error fields, the server's record of the
 * request and the log lines the client wrote. Many tests check that passwords, session keys and
 * signatures reach no log line in any encoded form, and logCarriesNoSecret, which runs last,
 * checks the log gathered over the whole run.
 */
#include "apitestsupport.h"
#include "dealerserver.h"
#include "secretforms.h"

#include "client/rest/korvanedealerapi.h"

#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace ApiTestSupport;

// What one operation reports: an empty text when it ended well with the value expected.
using Operation = std::function<QString(Rest::KorvaneDealerAPI &, const Rest::Session &)>;
// Declaring both types lets QTest::addColumn and QFETCH carry them in data tables.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Rest::QueryItems)

namespace {

// The password the sign-in in initTestCase uses for oper1; it is also put in secrets so that
// logCarriesNoSecret searches the log for it.
const QString OperatorPassword = QStringLiteral("demo-oper1");
// A deadline that only a request the server holds back on purpose reaches.
constexpr int RequestWait = 10000;
// A login with non-Latin letters and a space, used to check that a login becomes exactly one
// encoded path segment.
const QString CyrillicLogin = QStringLiteral("Иван Петров");
// The path segment the tests expect on the wire for CyrillicLogin: percent escapes throughout,
// with the space sent as %20.
const QString CyrillicLoginOnWire
    = QStringLiteral("%D0%98%D0%B2%D0%B0%D0%BD%20%D0%9F%D0%B5%D1%82%D1%80%D0%BE%D0%B2");

// Reduces a reply to one text: "no signal" when waitForReply gives nothing, the error kind with
// HTTP status and server message when the request failed, otherwise empty when check accepts the
// value and "unexpected value" when it does not; operations_data rows pass only with an empty
// text.
template<class T, class Check> QString outcome(Rest::ApiReply<T> *pending, Check check)
{
    const auto reply = waitForReply(pending);
    if (!reply)
        return QStringLiteral("no signal");
    if (reply->error.type != Rest::Error::NoError)
        return QStringLiteral("%1, HTTP %2, %3")
            .arg(Rest::Error::typeName(reply->error.type))
            .arg(reply->error.serverError.httpStatus)
            .arg(reply->error.serverError.message);
    return check(reply->value) ? QString() : QStringLiteral("unexpected value");
}

// The check for requests that return no value: any NullItem is accepted, so only the error decides
// the outcome.
bool anyValue(const Rest::NullItem &)
{
    return true;
}

// How a request ended: the error's kind; for a network error its code, for a server error its
// message, for success the measure of the value that measure gives.
template<class T, class Measure> QString summary(Rest::ApiReply<T> *pending, Measure measure)
{
    const auto reply = waitForReply(pending);
    if (!reply)
        return QStringLiteral("no signal");
    const Rest::Error &error = reply->error;
    QString text = Rest::Error::typeName(error.type);
    // Example: a request the client cancels gives "NetworkError" followed by the numeric
    // QNetworkReply code, and a success with a 1024-character session key measured by its size
    // gives "NoError 1024".
    if (error.type == Rest::Error::NetworkError)
        text += QStringLiteral(" %1").arg(error.networkError);
    if (error.type == Rest::Error::ServerError)
        text += QLatin1Char(' ') + error.serverError.message;
    if (error.type == Rest::Error::NoError)
        text += QStringLiteral(" %1").arg(measure(reply->value));
    return text;
}

// For tests that only need the error kind: the measure is 0, so a success reads "NoError 0".
template<class T> QString summary(Rest::ApiReply<T> *pending)
{
    return summary(pending, [](const T &) { return 0; });
}

// Requests that carry a password, ending with their error's kind and the server's message.
Operation signInWith(const QString &password)
{
    // The password is captured by value so the Operation stays valid after this function returns;
    // the session argument is ignored because signing in needs none.
    return [password](Rest::KorvaneDealerAPI &api, const Rest::Session &) {
        return summary(api.getSession(DealerServer::NorthIden, "oper1", password));
    };
}

Operation newUserWith(const QString &password)
{
    // Point id, login, name and signature type are fixed, so only the password differs between the
    // rows that use this operation.
    return [password](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
        return summary(api.createUser(session, 5, "kassa5_3", "K", password, "pwd", QByteArray()));
    };
}

Operation newPasswordOf(const QString &password)
{
    // Changes the password of a fixed user, so rows differ only in the password carried in the
    // request body.
    return [password](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
        return summary(api.changeUserPassword(session, 5, "kassa5_1", password));
    };
}

// Gives only the error kind, and CancelError when no reply signal arrives, so a missing reply
// cannot read as NoError.
template<class T> Rest::Error::Type errorType(Rest::ApiReply<T> *pending)
{
    const auto reply = waitForReply(pending);
    return reply ? reply->error.type : Rest::Error::CancelError;
}

} // namespace

class TestKorvaneDealerAPI : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void signedData_data();
    void signedData();
    void signatureVerifiesWithOpenssl();
    void operations_data();
    void operations();
    void errorReplies_data();
    void errorReplies();
    void answersWithoutValue_data();
    void answersWithoutValue();
    void serverErrorTextKeptToOneLine();
    void formatCharactersEscapedInTheLog_data();
    void formatCharactersEscapedInTheLog();
    void brokenTransfers_data();
    void brokenTransfers();
    void untrustedCertificateSendsNothing();
    void searchTextsReachServerUnchanged_data();
    void searchTextsReachServerUnchanged();
    void loginStaysOneSegment_data();
    void loginStaysOneSegment();
    void languageHeader_data();
    void languageHeader();
    void unsignedWithoutPrivateKey_data();
    void unsignedWithoutPrivateKey();
    void hostileAnswers_data();
    void hostileAnswers();
    void echoedSecretsStayHidden_data();
    void echoedSecretsStayHidden();
    void echoedCredentialsStayOutOfTheLog_data();
    void echoedCredentialsStayOutOfTheLog();
    void serverMessageReachesTheOperatorUnchanged_data();
    void serverMessageReachesTheOperatorUnchanged();
    void sessionKeyMustFitAHeader_data();
    void sessionKeyMustFitAHeader();
    void sessionKeyMaskedInItsFormsOnly_data();
    void sessionKeyMaskedInItsFormsOnly();
    void signatureHiddenBehindALookalikeItem();
    void logCarriesNoSecret();

private:
    // Each call makes a new client that signs with the operator's private key and writes into
    // logLines, so no test inherits another test's language or timeout.
    std::unique_ptr<Rest::KorvaneDealerAPI> signedApi();
    // Signs in to a session that the server opens under key; empty when the sign-in failed.
    Rest::Session sessionUnder(Rest::KorvaneDealerAPI &api, const QString &key);
    // Gives the one request recorded since mark, or an empty object when there were none or
    // several, so field comparisons on it fail unless exactly one request was sent.
    QJsonObject onlyRequestSince(int mark);
    QString publicKeyPath() const;

    DealerServer server;
    // The default SSL configuration from before the server's trusting one replaced it;
    // untrustedCertificateSendsNothing puts it back for one request.
    QSslConfiguration systemTrust;
    // Scratch directory for key, data and signature files; QTemporaryDir removes it when the test
    // object is destroyed.
    QTemporaryDir files;
    // Lines logged by every client from signedApi across all tests, read by logCarriesNoSecret;
    // tests that must look at only their own lines pass a local list to newApi instead.
    QStringList logLines;
    // Texts no line in logLines may contain: the operator password and the session key, added in
    // initTestCase.
    QStringList secrets;
    // The session opened in initTestCase, used by most requests in the later tests.
    Rest::Session session;
};

void TestKorvaneDealerAPI::initTestCase()
{
    // Every later test needs the server, so a failed start ends the case and prints the server's
    // own error text.
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    systemTrust = QSslConfiguration::defaultConfiguration();
    // Replacing the process-wide default makes clients created afterwards accept the test server's
    // certificate.
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
    auto api = signedApi();
    const auto reply = waitForReply(
        api->getSession(DealerServer::NorthIden, QStringLiteral("oper1"), OperatorPassword));
    QVERIFY(reply);
    QCOMPARE(reply->error.type, Rest::Error::NoError);
    session = reply->value;
    // A non-empty key shows the sign-in returned a real session that the other tests can use.
    QVERIFY(!session.sessionKey.isEmpty());
    secrets << OperatorPassword << session.sessionKey;
    // Writes the public half of the operator key, in the same key blob format, for the "public key
    // only" row of unsignedWithoutPrivateKey; openssl must be found on the path and exit with 0.
    QCOMPARE(QProcess::execute("openssl",
                 { "rsa", "-inform", "MSBLOB", "-in", DealerServer::operatorKeyPath(), "-pubout",
                     "-outform", "MSBLOB", "-out", publicKeyPath() }),
        0);
}

QString TestKorvaneDealerAPI::publicKeyPath() const
{
    return files.filePath(QStringLiteral("operator.public.key"));
}

void TestKorvaneDealerAPI::init()
{
    // Faults added by one test would otherwise also apply to the requests of the next test.
    server.clearFaults();
}

std::unique_ptr<Rest::KorvaneDealerAPI> TestKorvaneDealerAPI::signedApi()
{
    auto api = newApi(server, &logLines, DealerServer::operatorKeyPath());
    // Tests that need a shorter deadline set it again after calling this function.
    api->setRequestTimeout(RequestWait);
    return api;
}

Rest::Session TestKorvaneDealerAPI::sessionUnder(Rest::KorvaneDealerAPI &api, const QString &key)
{
    // The fault makes the next sign-in answer with key as the session key, so tests can choose
    // keys that hold quotes, commas or other characters.
    server.addFault({ { "path", "session" },
        { "action", QJsonObject { { "type", "sessionkey" }, { "key", key } } } });
    const auto signedIn
        = waitForReply(api.getSession(DealerServer::NorthIden, "oper1", OperatorPassword));
    // An empty Session results when no reply arrives; callers compare sessionKey with the chosen
    // key to catch that.
    return signedIn ? signedIn->value : Rest::Session();
}

QJsonObject TestKorvaneDealerAPI::onlyRequestSince(int mark)
{
    const QList<QJsonObject> entries = server.requestsSince(mark);
    return entries.size() == 1 ? entries.first() : QJsonObject();
}

void TestKorvaneDealerAPI::signedData_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Rest::QueryItems>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("onWire");
    QTest::addColumn<QByteArray>("signedBytes");

    // Each row pairs the encoded path and query sent on the wire with the bytes the signature
    // covers: the same text without the leading slash and lower-cased, with any body appended;
    // "/api/v2/Points?q=Abc&includeUsers=true..." is signed as
    // "api/v2/points?q=abc&includeusers=true...".
    QTest::newRow("point search") << QStringLiteral("Points")
                                  << Rest::QueryItems { { "q", "Abc" }, { "includeUsers", "true" },
                                         { "skip", "0" }, { "take", "25" } }
                                  << QByteArray()
                                  << QByteArray(
                                         "/api/v2/Points?q=Abc&includeUsers=true&skip=0&take=25")
                                  << QByteArray(
                                         "api/v2/points?q=abc&includeusers=true&skip=0&take=25");
    QTest::newRow("path only") << QStringLiteral("Me") << Rest::QueryItems() << QByteArray()
                               << QByteArray("/api/v2/Me") << QByteArray("api/v2/me");
    // The body is appended straight after the path and query, with no separator between them.
    QTest::newRow("body follows the path")
        << QStringLiteral("Points/17") << Rest::QueryItems() << QByteArray("{\"IsActive\":true}")
        << QByteArray("/api/v2/Points/17") << QByteArray("api/v2/points/17{\"IsActive\":true}");
    // In this path row the login appears in the signed bytes decoded and lower-cased, while the
    // wire carries its percent escapes.
    QTest::newRow("cyrillic login with a space")
        << QStringLiteral("Points/17/Users/") + Rest::KorvaneDealerAPI::pathSegment(CyrillicLogin)
        << Rest::QueryItems() << QByteArray()
        << QByteArray("/api/v2/Points/17/Users/") + CyrillicLoginOnWire.toLatin1()
        << QStringLiteral("api/v2/points/17/users/иван петров").toUtf8();
    // Here the query escapes stay escapes in the signed bytes, and lower-casing changes only their
    // hex digits.
    QTest::newRow("escapes signed lower-cased")
        << QStringLiteral("Localities") << Rest::QueryItems { { "search", "А б" } } << QByteArray()
        << QByteArray("/api/v2/Localities?search=%D0%90%20%D0%B1")
        << QByteArray("api/v2/localities?search=%d0%90%20%d0%b1");
    // Plus, ampersand, equals and percent inside a value are escaped, so the server reads a single
    // item q holding the text as given; "%41" in the input is sent as "%2541", not decoded.
    QTest::newRow("reserved characters in a value")
        << QStringLiteral("Points") << Rest::QueryItems { { "q", "a+b&c=100%41" } } << QByteArray()
        << QByteArray("/api/v2/Points?q=a%2Bb%26c%3D100%2541")
        << QByteArray("api/v2/points?q=a%2bb%26c%3d100%2541");
}

void TestKorvaneDealerAPI::signedData()
{
    QFETCH(QString, path);
    QFETCH(Rest::QueryItems, query);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, onWire);
    QFETCH(QByteArray, signedBytes);

    const auto api = signedApi();
    // createUrl adds the /api/v2/ prefix and encodes the query items; scheme and host are removed
    // before comparing, so only path and query are checked.
    const QUrl url = api->createUrl(path, query);
    QCOMPARE(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority), onWire);
    // signedData is static, so the signed bytes are computed without any key.
    QCOMPARE(Rest::KorvaneDealerAPI::signedData(url, body), signedBytes);
}

void TestKorvaneDealerAPI::signatureVerifiesWithOpenssl()
{
    const auto api = signedApi();
    const QUrl url = api->createUrl(QStringLiteral("Points"),
        { { "q", "Abc" }, { "includeUsers", "true" }, { "skip", "0" }, { "take", "25" } });
    // An RSA signature is as long as the key's modulus, so 128 bytes after base64 decoding means a
    // 1024-bit key.
    QByteArray signature = QByteArray::fromBase64(api->createSignature(url, QByteArray()));
    QCOMPARE(signature.size(), 128);
    // The client's signature bytes are in the reverse order of what openssl dgst reads, so they
    // are reversed before being written.
    std::reverse(signature.begin(), signature.end());

    const QString dataPath = files.filePath(QStringLiteral("signed.bin"));
    const QString signaturePath = files.filePath(QStringLiteral("signature.bin"));
    const QString pemPath = files.filePath(QStringLiteral("operator.public.pem"));
    QFile data(dataPath);
    QVERIFY(data.open(QIODevice::WriteOnly));
    // The signed form is written out by hand rather than taken from signedData, so openssl checks
    // the signature against the expected text independently.
    data.write("api/v2/points?q=abc&includeusers=true&skip=0&take=25");
    data.close();
    QFile signatureFile(signaturePath);
    QVERIFY(signatureFile.open(QIODevice::WriteOnly));
    signatureFile.write(signature);
    signatureFile.close();
    // Converts the operator's private key to a PEM public key that openssl dgst -verify can read.
    QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                 { QStringLiteral("rsa"), QStringLiteral("-inform"), QStringLiteral("MSBLOB"),
                     QStringLiteral("-in"), DealerServer::operatorKeyPath(),
                     QStringLiteral("-pubout"), QStringLiteral("-out"), pemPath }),
        0);

    QProcess verify;
    // openssl verifies with an MD5 digest; it exits with 0 and prints "Verified OK" only when the
    // signature matches the data file.
    verify.start(QStringLiteral("openssl"),
        { QStringLiteral("dgst"), QStringLiteral("-md5"), QStringLiteral("-verify"), pemPath,
            QStringLiteral("-signature"), signaturePath, dataPath });
    QVERIFY(verify.waitForFinished());
    QCOMPARE(verify.exitCode(), 0);
    QCOMPARE(verify.readAllStandardOutput().trimmed(), QByteArray("Verified OK"));
}

void TestKorvaneDealerAPI::operations_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("body");

    // The user path for point 14 with the encoded login as one segment; the password and key rows
    // append a further segment to it.
    const QString user = QStringLiteral("/api/v2/Points/14/Users/") + CyrillicLoginOnWire;

    // Each row gives the operation with its value check, then the method, path with query, and
    // body the server must record for it.
    QTest::newRow("getDealerInfo")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               return outcome(api.getDealerInfo(session), [](const Rest::DealerInfo &dealer) {
                   return dealer.agentName == QStringLiteral("ООО «Корвейн Север»");
               });
           })
        << "GET"
        << "/api/v2/Me" << QString();
    QTest::newRow("getPoints")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               return outcome(api.getPoints(session, 0, 25, true, QStringLiteral("Киоск")),
                   [](const Rest::Page<Rest::Point> &page) {
                       return page.total > 0 && page.values.first().title.contains("Киоск");
                   });
           })
        << "GET"
        << "/api/v2/Points?q=%D0%9A%D0%B8%D0%BE%D1%81%D0%BA&includeUsers=true&skip=0&take=25"
        << QString();
    QTest::newRow("getPoints without search")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               return outcome(api.getPoints(session, 50, 25, false, QString()),
                   [](const Rest::Page<Rest::Point> &page) {
                       return page.skip == 50 && page.values.size() == 25
                           && page.values.first().users.isEmpty();
                   });
           })
        << "GET"
        << "/api/v2/Points?includeUsers=false&skip=50&take=25" << QString();
    QTest::newRow("getPoint") << Operation(
        [](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
            return outcome(api.getPoint(session, 14, true),
                [](const Rest::Point &point) { return point.id == 14 && !point.users.isEmpty(); });
        }) << "GET"
                              << "/api/v2/Points/14?includeUsers=true" << QString();
    QTest::newRow("createPoint")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               // The expected body has its keys in sorted order and the title in readable UTF-8
               // rather than as escapes.
               return outcome(api.createPoint(session, 3, QStringLiteral("Тестовая точка"), true),
                   [](const Rest::Point &point) {
                       return point.id > 0 && point.title == "Тестовая точка";
                   });
           })
        << "POST"
        << "/api/v2/Points"
        << QStringLiteral("{\"Title\":\"Тестовая точка\",\"TypeId\":3,\"UseSerial\":true}");
    // The address arguments end up in a nested Location object; the server's answer must name the
    // locality by its name, which the check compares.
    QTest::newRow("createPoint with address")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               return outcome(api.createPoint(session, 3, QStringLiteral("Точка с адресом"),
                                  QStringLiteral("1"), QStringLiteral("77000000000"),
                                  QStringLiteral("ул. Тверская"), QStringLiteral("1"), false),
                   [](const Rest::Point &point) {
                       return point.location.locality.locality == "Москва";
                   });
           })
        << "POST"
        << "/api/v2/Points"
        << QStringLiteral("{\"Location\":{\"House\":\"1\",\"Locality\":\"77000000000\","
                          "\"Street\":\"ул. Тверская\",\"TypeId\":\"1\"},"
                          "\"Title\":\"Точка с адресом\",\"TypeId\":3,\"UseSerial\":false}");
    QTest::newRow("changePoint") << Operation(
        [](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
            return outcome(api.changePoint(session, 14, QStringLiteral("Киоск у метро"), true),
                [](const Rest::Point &point) { return point.id == 14; });
        }) << "PUT"
                                 << "/api/v2/Points/14"
                                 << QStringLiteral(
                                        "{\"IsActive\":true,\"Title\":\"Киоск у метро\"}");
    // The region is set but must not be sent: the expected body holds only House, the locality
    // code, Street and TypeId.
    QTest::newRow("changePointLocation")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               Rest::Location location;
               location.typeId = QStringLiteral("2");
               location.locality.code = QStringLiteral("77000000000");
               location.locality.region = QStringLiteral("not sent");
               location.street = QStringLiteral("Арбат");
               location.house = QStringLiteral("5");
               return outcome(api.changePointLocation(session, 14, location), anyValue);
           })
        << "PUT"
        << "/api/v2/Points/14/Location"
        << QStringLiteral("{\"House\":\"5\",\"Locality\":\"77000000000\",\"Street\":\"Арбат\","
                          "\"TypeId\":\"2\"}");
    // Unsetting and ignoring the device link use the same Serial path, with PUT and DELETE, and
    // neither sends a body.
    QTest::newRow("unsetDeviceLink")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               return outcome(api.unsetDeviceLink(session, 14), anyValue);
           })
        << "PUT"
        << "/api/v2/Points/14/Serial" << QString();
    QTest::newRow("ignoreDeviceLink")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               return outcome(api.ignoreDeviceLink(session, 14), anyValue);
           })
        << "DELETE"
        << "/api/v2/Points/14/Serial" << QString();
    // The server's record shows the password as "***", and the pwd signature type goes with an
    // empty public key.
    QTest::newRow("createUser")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               return outcome(
                   api.createUser(session, 14, CyrillicLogin, QStringLiteral("Иван"),
                       QStringLiteral("user-secret-1"), QStringLiteral("pwd"), QByteArray()),
                   [](const Rest::User &user) { return user.login == CyrillicLogin; });
           })
        << "POST"
        << "/api/v2/Points/14/Users"
        << QStringLiteral("{\"Login\":\"Иван Петров\",\"Name\":\"Иван\",\"Password\":\"***\","
                          "\"Signature\":{\"PublicKey\":\"\",\"SignatureType\":\"pwd\"}}");
    QTest::newRow("changeUser") << Operation([](Rest::KorvaneDealerAPI &api,
                                                 const Rest::Session &session) {
        return outcome(
            api.changeUser(session, 14, CyrillicLogin, QStringLiteral("Иван П."), false), anyValue);
    }) << "PUT" << user << QStringLiteral("{\"IsActive\":false,\"Name\":\"Иван П.\"}");
    QTest::newRow("changeUserPassword") << Operation([](Rest::KorvaneDealerAPI &api,
                                                         const Rest::Session &session) {
        return outcome(
            api.changeUserPassword(session, 14, CyrillicLogin, QStringLiteral("user-secret-2")),
            anyValue);
    }) << "PUT" << user + "/Password" << QStringLiteral("{\"NewPassword\":\"***\"}");
    // Changing the key sends only the signature type and the public key, here empty for pwd.
    QTest::newRow("changeUserKey")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               return outcome(api.changeUserKey(
                                  session, 14, CyrillicLogin, QStringLiteral("pwd"), QByteArray()),
                   anyValue);
           })
        << "PUT" << user + "/Key"
        << QStringLiteral("{\"PublicKey\":\"\",\"SignatureType\":\"pwd\"}");
    QTest::newRow("getLocalities")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               return outcome(api.getLocalities(session, QStringLiteral("Мос"), 10),
                   [](const Rest::Page<Rest::Locality> &page) {
                       return page.values.first().locality == "Москва";
                   });
           })
        << "GET"
        << "/api/v2/Localities?search=%D0%9C%D0%BE%D1%81&take=10" << QString();
    // An empty search is still sent as "search=", while getPoints without a search leaves q out.
    QTest::newRow("getLocalities with empty search")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               return outcome(api.getLocalities(session, QString(), 10),
                   [](const Rest::Page<Rest::Locality> &page) { return page.values.size() == 10; });
           })
        << "GET"
        << "/api/v2/Localities?search=&take=10" << QString();
    QTest::newRow("getLocationTypes") << Operation([](Rest::KorvaneDealerAPI &api,
                                                       const Rest::Session &session) {
        return outcome(api.getLocationTypes(session), [](const QVector<Rest::LocationType> &types) {
            return types.size() == 5 && types.first().id == "1";
        });
    }) << "GET"
                                      << "/api/v2/Points/LocationTypes" << QString();
    QTest::newRow("getPointTypes") << Operation(
        [](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
            return outcome(api.getPointTypes(session), [](const QVector<Rest::PointType> &types) {
                return types.size() == 8 && types.first().signatureTypes.size() == 2;
            });
        }) << "GET"
                                   << "/api/v2/PointTypes" << QString();
    QTest::newRow("getSignatureTypes")
        << Operation([](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
               return outcome(
                   api.getSignatureTypes(session), [](const QVector<Rest::SignatureType> &types) {
                       return types.size() == 5 && types.first().id == "capi";
                   });
           })
        << "GET"
        << "/api/v2/PointSignatureTypes" << QString();
}

void TestKorvaneDealerAPI::operations()
{
    QFETCH(Operation, operation);
    QFETCH(QString, method);
    QFETCH(QString, target);
    QFETCH(QString, body);

    const auto api = signedApi();
    const int mark = server.requestMark();
    // The Operation sends the request and checks the value, so an empty text means the request
    // ended well with the expected value.
    QCOMPARE(operation(*api, session), QString());

    const QJsonObject entry = onlyRequestSince(mark);
    QCOMPARE(entry.value("method").toString(), method);
    QCOMPARE(entry.value("target").toString(), target);
    QCOMPARE(entry.value("body").toString(), body);
    // Content-Type is only expected when the request sends a body.
    QCOMPARE(loggedHeader(entry, "Content-Type"),
        body.isEmpty() ? QString() : QStringLiteral("application/json"));
    // The recorded Authorization header has the session key and the signature masked, so only its
    // shape and the presence of both items are compared.
    QCOMPARE(loggedHeader(entry, "Authorization"), QStringLiteral("Korvane ***, signature=***"));
    // A client whose language was never set sends en-us.
    QCOMPARE(loggedHeader(entry, "Accept-Language"), QStringLiteral("en-us"));
    // "ok" is the server's verdict that the request's signature matched.
    QCOMPARE(entry.value("signature").toString(), QStringLiteral("ok"));
}

void TestKorvaneDealerAPI::errorReplies_data()
{
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<Rest::Error::Type>("type");
    QTest::addColumn<Rest::ServerError::Type>("serverType");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fields");

    // body answers with raw text and a status; error answers with the server's JSON error, giving
    // its code and message.
    const auto body = [](int status, const char *text) {
        return QJsonObject { { "type", "body" }, { "status", status }, { "body", text } };
    };
    const auto error = [](int status, const char *code, const char *message) {
        return QJsonObject { { "type", "error" }, { "status", status }, { "code", code },
            { "message", message } };
    };

    QTest::newRow("404 with empty body")
        << body(404, "") << Rest::Error::ServerError << Rest::ServerError::UnknowError << 404 << ""
        << ""
        << "";
    // Field errors are compared as "name: messages" items joined with "; ", here with Name before
    // Title.
    QTest::newRow("400 with fields")
        << QJsonObject { { "type", "error" }, { "status", 400 }, { "code", "InvalidRequest" },
               { "message", "Bad title" },
               { "fields",
                   QJsonObject { { "Title", QJsonArray { "Too long", "Not unique" } },
                       { "Name", QJsonArray { "Required" } } } } }
        << Rest::Error::ServerError << Rest::ServerError::BadRequest << 400 << "InvalidRequest"
        << "Bad title"
        << "Name: Required; Title: Too long, Not unique";
    // A 401 body that is not JSON still maps by its status to UserUnauthorized, with no code or
    // message taken from it.
    QTest::newRow("401 not JSON") << body(401, "<html>denied</html>") << Rest::Error::ServerError
                                  << Rest::ServerError::UserUnauthorized << 401 << ""
                                  << ""
                                  << "";
    QTest::newRow("403 permissions") << error(403, "Permissions", "") << Rest::Error::ServerError
                                     << Rest::ServerError::Permissions << 403 << "Permissions"
                                     << ""
                                     << "";
    QTest::newRow("500 session expired")
        << error(500, "SessionExpired", "Gone") << Rest::Error::ServerError
        << Rest::ServerError::SessionExpired << 500 << "SessionExpired"
        << "Gone"
        << "";
    // The code is matched with case, so "sessionexpired" is not SessionExpired and the 401 status
    // decides the kind.
    QTest::newRow("code compared case-sensitively")
        << error(401, "sessionexpired", "") << Rest::Error::ServerError
        << Rest::ServerError::UserUnauthorized << 401 << "sessionexpired"
        << ""
        << "";
    QTest::newRow("499") << error(499, "Odd", "") << Rest::Error::ServerError
                         << Rest::ServerError::UnknowError << 499 << "Odd"
                         << ""
                         << "";
    QTest::newRow("503 empty") << body(503, "") << Rest::Error::ServerError
                               << Rest::ServerError::UnknowError << 503 << ""
                               << ""
                               << "";
    // A 204 is not treated as success: it becomes a server error of unknown kind.
    QTest::newRow("204 is not success")
        << body(204, "") << Rest::Error::ServerError << Rest::ServerError::UnknowError << 204 << ""
        << ""
        << "";
    // With status 200, an empty, broken or wrongly shaped body is a ParseError, and the
    // server-error fields keep their defaults, NoError and status 0.
    QTest::newRow("200 empty") << body(200, "") << Rest::Error::ParseError
                               << Rest::ServerError::NoError << 0 << ""
                               << ""
                               << "";
    QTest::newRow("200 broken JSON") << body(200, "{\"Title\":") << Rest::Error::ParseError
                                     << Rest::ServerError::NoError << 0 << ""
                                     << ""
                                     << "";
    QTest::newRow("200 array for an object")
        << body(200, "[]") << Rest::Error::ParseError << Rest::ServerError::NoError << 0 << ""
        << ""
        << "";
}

void TestKorvaneDealerAPI::errorReplies()
{
    QFETCH(QJsonObject, action);
    QFETCH(Rest::Error::Type, type);
    QFETCH(Rest::ServerError::Type, serverType);
    QFETCH(int, httpStatus);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, fields);

    // The fault matches GET requests on the "me" path, which getDealerInfo requests.
    server.addFault({ { "method", "GET" }, { "path", "me" }, { "action", action } });
    const auto api = signedApi();
    const auto reply = waitForReply(api->getDealerInfo(session));
    QVERIFY(reply);
    const Rest::ServerError &serverError = reply->error.serverError;
    QCOMPARE(reply->error.type, type);
    QCOMPARE(serverError.type, serverType);
    QCOMPARE(serverError.httpStatus, httpStatus);
    QCOMPARE(serverError.code, code);
    QCOMPARE(serverError.message, message);
    QStringList fieldTexts;
    for (const Rest::FieldError &field : serverError.fields)
        fieldTexts.append(field.name + ": " + field.messages.join(", "));
    QCOMPARE(fieldTexts.join("; "), fields);
    // A failed request leaves the value empty.
    QVERIFY(reply->value.agentName.isEmpty());
    // The last log line starts with the client's error kind and then the server's, such as
    // "ServerError; Server error: BadRequest".
    QVERIFY(logLines.last().startsWith(Rest::Error::typeName(type)
        + "; Server error: " + Rest::ServerError::typeName(serverType)));
}

void TestKorvaneDealerAPI::answersWithoutValue_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<Rest::Error::Type>("type");

    const Operation signIn = [](Rest::KorvaneDealerAPI &api, const Rest::Session &) {
        return Rest::Error::typeName(
            errorType(api.getSession(DealerServer::NorthIden, "oper1", OperatorPassword)));
    };
    const Operation createPoint = [](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
        return Rest::Error::typeName(errorType(api.createPoint(session, 3, "Без номера", false)));
    };
    const Operation createUser = [](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
        return Rest::Error::typeName(
            errorType(api.createUser(session, 14, "nobody", "", "x", "pwd", QByteArray())));
    };
    const Operation getPoints = [](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
        return Rest::Error::typeName(errorType(api.getPoints(session, 0, 25, true, QString())));
    };
    const Operation changeUser = [](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
        return Rest::Error::typeName(errorType(api.changeUser(session, 14, "x", "y", true)));
    };

    // An answer without the field that identifies its value (session key, point id, user login),
    // or with no body, is a ParseError; only a request that expects no value accepts an empty
    // body.
    QTest::newRow("session without key")
        << signIn << "session"
        << "{\"Expire\":\"2030-01-01T00:00:00\"}" << Rest::Error::ParseError;
    QTest::newRow("session, empty body") << signIn << "session"
                                         << "" << Rest::Error::ParseError;
    QTest::newRow("created point without id") << createPoint << "points"
                                              << "{\"Title\":\"x\"}" << Rest::Error::ParseError;
    QTest::newRow("created user without login") << createUser << "points/14/users"
                                                << "{\"Name\":\"x\"}" << Rest::Error::ParseError;
    QTest::newRow("page, empty body") << getPoints << "points"
                                      << "" << Rest::Error::ParseError;
    QTest::newRow("nothing expected, empty body") << changeUser << "points/14/users/x"
                                                  << "" << Rest::Error::NoError;
}

void TestKorvaneDealerAPI::answersWithoutValue()
{
    QFETCH(Operation, operation);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(Rest::Error::Type, type);

    // The fault gives no status, so only the body of the answer is replaced.
    server.addFault(
        { { "path", path }, { "action", QJsonObject { { "type", "body" }, { "body", body } } } });
    const auto api = signedApi();
    QCOMPARE(operation(*api, session), Rest::Error::typeName(type));
}

void TestKorvaneDealerAPI::serverErrorTextKeptToOneLine()
{
    // A message of two lines followed by 2000 characters: the log line must show the line break as
    // written escapes and be cut to under 500 characters.
    const QString text = QStringLiteral("first line\r\nsecond line ") + QString(2000, 'x');
    server.addFault({ { "path", "me" },
        { "action", QJsonObject { { "type", "body" }, { "status", 500 }, { "body", text } } } });
    const auto api = signedApi();
    const auto reply = waitForReply(api->getDealerInfo(session));
    QVERIFY(reply);
    QCOMPARE(reply->error.type, Rest::Error::ServerError);
    const QString line = logLines.last();
    QVERIFY(line.startsWith("ServerError; Server error: UnknowError; Description: "
                            "first line\\r\\nsecond line xxx"));
    QVERIFY(!line.contains('\n') && !line.contains('\r'));
    QVERIFY(line.size() < 500);
}

// Characters that change how a line shows without showing themselves (format
// characters: bidirectional overrides and isolates, zero-width marks, the byte
// order mark, tags) are escaped in the log like control characters.
void TestKorvaneDealerAPI::formatCharactersEscapedInTheLog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");

    QTest::newRow("right-to-left override")
        << QStringLiteral("invoice \u202Efdp.exe") << QStringLiteral("invoice \\u202efdp.exe");
    QTest::newRow("directional marks")
        << QStringLiteral("\u200Eleft\u200F") << QStringLiteral("\\u200eleft\\u200f");
    QTest::newRow("embedding and pop")
        << QStringLiteral("\u202Aab\u202C") << QStringLiteral("\\u202aab\\u202c");
    QTest::newRow("isolates") << QStringLiteral("\u2066a\u2067b\u2068c\u2069")
                              << QStringLiteral("\\u2066a\\u2067b\\u2068c\\u2069");
    QTest::newRow("zero-width joiner and byte order mark")
        << QStringLiteral("a\u200Db\uFEFFc") << QStringLiteral("a\\u200db\\ufeffc");
    // A character above U+FFFF is a surrogate pair in QString, and each half is escaped on its
    // own, giving two escapes.
    QTest::newRow("tag beyond U+FFFF")
        << QStringLiteral("a\U000E0041b") << QStringLiteral("a\\udb40\\udc41b");
    // Control characters take the same form, four lower-case hex digits after a backslash and u.
    QTest::newRow("control character")
        << QStringLiteral("bell\u0007") << QStringLiteral("bell\\u0007");
}

void TestKorvaneDealerAPI::formatCharactersEscapedInTheLog()
{
    QFETCH(QString, text);
    QFETCH(QString, logged);

    server.addFault({ { "path", "me" },
        { "action", QJsonObject { { "type", "body" }, { "status", 500 }, { "body", text } } } });
    const auto api = signedApi();
    const auto reply = waitForReply(api->getDealerInfo(session));
    QVERIFY(reply);
    const QString line = logLines.last();
    QVERIFY2(line.endsWith("; Description: " + logged), qPrintable(line));
    // Checking every character as well ensures no format character or lone surrogate is left
    // anywhere in the line.
    for (const QChar character : line)
        QVERIFY2(character.category() != QChar::Other_Format && !character.isSurrogate(),
            qPrintable(line));
}

void TestKorvaneDealerAPI::brokenTransfers_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("networkError");

    // A stall ends by the client's own timeout and reads as OperationCanceledError; a truncated
    // body or a reset connection reads as RemoteHostClosedError.
    QTest::newRow("stall") << "stall" << int(QNetworkReply::OperationCanceledError);
    QTest::newRow("truncated 200 body") << "truncate" << int(QNetworkReply::RemoteHostClosedError);
    QTest::newRow("connection reset") << "reset" << int(QNetworkReply::RemoteHostClosedError);
}

void TestKorvaneDealerAPI::brokenTransfers()
{
    QFETCH(QString, fault);
    QFETCH(int, networkError);

    // Every matching request, since the network stack tries a reset request once more itself.
    server.addFault({ { "path", "points/*" }, { "times", 0 },
        { "action", QJsonObject { { "type", fault } } } });
    const auto api = signedApi();
    // A 500 ms deadline keeps the stall row short.
    api->setRequestTimeout(500);
    const auto reply = waitForReply(api->getPoint(session, 14, true));
    QVERIFY(reply);
    QCOMPARE(reply->error.type, Rest::Error::NetworkError);
    QCOMPARE(reply->error.networkError, networkError);
    // A failed request leaves the point's id at -1.
    QCOMPARE(reply->value.id, -1);
}

void TestKorvaneDealerAPI::untrustedCertificateSendsNothing()
{
    // With the system trust back, the test server's certificate fails validation, so the handshake
    // fails before any request is sent.
    QSslConfiguration::setDefaultConfiguration(systemTrust);
    const auto api = signedApi();
    const int mark = server.requestMark();
    const auto reply = waitForReply(api->getDealerInfo(session));
    // The trusting configuration is restored before any check, so a failing check here cannot
    // leave later tests unable to connect.
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
    QVERIFY(reply);
    QCOMPARE(reply->error.type, Rest::Error::NetworkError);
    QCOMPARE(reply->error.networkError, int(QNetworkReply::SslHandshakeFailedError));
    // No recorded request shows that nothing, not even the signed header, reached the server.
    QCOMPARE(server.requestsSince(mark).size(), 0);
}

void TestKorvaneDealerAPI::searchTextsReachServerUnchanged_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("query");

    // Characters that have a meaning in a query are escaped inside the value, while the separators
    // the client puts between items stay plain.
    QTest::newRow("plus") << "a+b"
                          << "q=a%2Bb&includeUsers=true&skip=0&take=25";
    QTest::newRow("percent") << "100%41"
                             << "q=100%2541&includeUsers=true&skip=0&take=25";
    QTest::newRow("ampersand") << "x&y"
                               << "q=x%26y&includeUsers=true&skip=0&take=25";
}

void TestKorvaneDealerAPI::searchTextsReachServerUnchanged()
{
    QFETCH(QString, search);
    QFETCH(QString, query);

    const auto api = signedApi();
    const int mark = server.requestMark();
    const auto reply = waitForReply(api->getPoints(session, 0, 25, true, search));
    QVERIFY(reply);
    QCOMPARE(reply->error.type, Rest::Error::NoError);
    const QJsonObject entry = onlyRequestSince(mark);
    QCOMPARE(entry.value("query").toString(), query);
    // Decoding the recorded query gives back the search text, so the server reads exactly what was
    // typed.
    QCOMPARE(QUrlQuery(query).queryItemValue("q", QUrl::FullyDecoded), search);
    QCOMPARE(entry.value("signature").toString(), QStringLiteral("ok"));
}

void TestKorvaneDealerAPI::loginStaysOneSegment_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<Rest::Error::Type>("type");
    QTest::addColumn<QString>("path");

    // A slash in a login is escaped as %2F, so "../Me" stays one segment and reaches a user path,
    // where the server answers 404.
    QTest::newRow("slash") << "../Me" << Rest::Error::ServerError
                           << "/api/v2/Points/14/Users/..%2FMe/Password";
    // Greek capitals are sent as given, with no case mapping such as the final-sigma rule applied.
    QTest::newRow("greek, final capital sigma")
        << QStringLiteral("ΟΔΟΣ") << Rest::Error::ServerError
        << "/api/v2/Points/14/Users/%CE%9F%CE%94%CE%9F%CE%A3/Password";
    // A login of "." or ".." would be dropped by dot-segment removal in the path, so the client
    // refuses it with a NetworkError and sends nothing.
    QTest::newRow("dot dot") << ".." << Rest::Error::NetworkError << QString();
    QTest::newRow("dot") << "." << Rest::Error::NetworkError << QString();
}

void TestKorvaneDealerAPI::loginStaysOneSegment()
{
    QFETCH(QString, login);
    QFETCH(Rest::Error::Type, type);
    QFETCH(QString, path);

    const auto api = signedApi();
    const int mark = server.requestMark();
    const auto reply = waitForReply(
        api->changeUserPassword(session, 14, login, QStringLiteral("user-secret-3")));
    QVERIFY(reply);
    QCOMPARE(reply->error.type, type);
    const QList<QJsonObject> entries = server.requestsSince(mark);
    // An empty expected path marks the rows where no request may reach the server.
    if (path.isEmpty()) {
        QCOMPARE(entries.size(), 0);
        return;
    }
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().value("path").toString(), path);
    QCOMPARE(entries.first().value("signature").toString(), QStringLiteral("ok"));
    QCOMPARE(reply->error.serverError.httpStatus, 404);
}

void TestKorvaneDealerAPI::languageHeader_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("header");

    // The language is matched without regard to case; an empty one gives en-us, and one the client
    // does not know, such as de, sends no header.
    QTest::newRow("EN") << "EN"
                        << "en-us";
    QTest::newRow("empty") << ""
                           << "en-us";
    QTest::newRow("ru") << "ru"
                        << "ru-ru";
    QTest::newRow("de") << "de" << QString();
}

void TestKorvaneDealerAPI::languageHeader()
{
    QFETCH(QString, language);
    QFETCH(QString, header);

    const auto api = signedApi();
    api->setLanguage(language);
    const int mark = server.requestMark();
    const auto reply = waitForReply(api->getDealerInfo(session));
    QVERIFY(reply);
    QCOMPARE(
        QString::fromLatin1(reply->request.networkRequest.rawHeader("Accept-Language")), header);
    // The server's record is checked only when a header is expected.
    if (!header.isEmpty())
        QCOMPARE(loggedHeader(onlyRequestSince(mark), "Accept-Language"), header);
}

void TestKorvaneDealerAPI::unsignedWithoutPrivateKey_data()
{
    QTest::addColumn<QString>("keyPath");

    // Three ways to lack a private key: no path, a path to no file, and a file holding only the
    // public half written in initTestCase.
    QTest::newRow("no key") << QString();
    QTest::newRow("missing file") << "/nonexistent/operator.private.key";
    QTest::newRow("public key only") << publicKeyPath();
}

void TestKorvaneDealerAPI::unsignedWithoutPrivateKey()
{
    QFETCH(QString, keyPath);

    // newApi is called directly so the key path can vary; these clients still log into logLines.
    const auto api = newApi(server, &logLines, keyPath);
    const int mark = server.requestMark();
    const auto reply = waitForReply(api->getDealerInfo(session));
    QVERIFY(reply);
    // The request still goes out with the session key, and the server rejects it as
    // SignatureInvalid.
    QCOMPARE(reply->error.serverError.type, Rest::ServerError::SignatureInvalid);
    const QJsonObject entry = onlyRequestSince(mark);
    // The Authorization header then has no signature item at all.
    QCOMPARE(loggedHeader(entry, "Authorization"), QStringLiteral("Korvane ***"));
    QCOMPARE(entry.value("signature").toString(), QStringLiteral("absent"));
}

void TestKorvaneDealerAPI::hostileAnswers_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("deadline");

    const Operation signIn = [](Rest::KorvaneDealerAPI &api, const Rest::Session &) {
        return summary(api.getSession(DealerServer::NorthIden, "oper1", OperatorPassword),
            [](const Rest::Session &value) { return value.sessionKey.size(); });
    };
    const Operation dealer = [](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
        return summary(api.getDealerInfo(session),
            [](const Rest::DealerInfo &value) { return value.agentName.size(); });
    };
    const Operation points = [](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
        return summary(api.getPoints(session, 0, 25, true, QString()),
            [](const Rest::Page<Rest::Point> &value) { return value.values.size(); });
    };
    // size is the length of the filler that replaces {filler} in body, and the answer carries the
    // given status.
    const auto huge = [](const char *path, int status, qint64 size, const char *body) {
        return QJsonObject { { "path", path },
            { "action",
                QJsonObject { { "type", "huge" }, { "status", status }, { "size", size },
                    { "body", body } } } };
    };
    // An answer the client stops itself ends as a cancelled network request.
    const QString cancelled
        = QStringLiteral("NetworkError %1").arg(QNetworkReply::OperationCanceledError);
    const QString tooLarge = QStringLiteral("Answer larger than 16777216 bytes");
    // Taken from the client itself, so the boundary rows follow its limit, which the log text
    // gives as 16777216 bytes.
    const qint64 largest = Rest::KorvaneDealerAPI::MaximumAnswerSize;
    // {"AgentName":""} around the filler.
    const qint64 dealerFrame = 16;

    // Each row's deadline becomes the request timeout: 1000 ms for the drip rows so they end
    // quickly, RequestWait for the others so only the size or depth limit can stop them.
    QTest::newRow("answer dripping a byte at a time")
        << dealer
        << QJsonObject { { "path", "me" },
               { "action", QJsonObject { { "type", "drip" }, { "seconds", 0.05 } } } }
        << cancelled << "No complete answer within 1000 ms" << 1000;
    // The answer begins at once and keeps coming: the deadline still counts from the start.
    QTest::newRow("body dripped over 3 s")
        << dealer
        << QJsonObject { { "path", "me" },
               { "action", QJsonObject { { "type", "bodydrip" }, { "seconds", 3 } } } }
        << cancelled << "No complete answer within 1000 ms" << 1000;
    // An answer far beyond the limit ends with the same cancellation and log text as one just over
    // it.
    QTest::newRow("session key of 200 MB")
        << signIn
        << huge("session", 200, 200000000,
               "{\"Create\":\"2024-01-01T00:00:00\",\"Expire\":\"2030-01-01T00:00:00\","
               "\"SessionKey\":\"{filler}\"}")
        << cancelled << tooLarge << RequestWait;
    QTest::newRow("server message of 20 MB")
        << dealer
        << huge("me", 500, 20000000, "{\"Error\":{\"Code\":\"X\",\"Message\":\"{filler}\"}}")
        << cancelled << tooLarge << RequestWait;
    // The same 20 MB answer sent with length false, so the client cannot tell its size before the
    // bytes arrive.
    QJsonObject unannounced = huge("me", 500, 20000000, "{filler}");
    // QJsonObject values are copies, so the nested action is taken out, changed and put back.
    QJsonObject action = unannounced.value("action").toObject();
    action.insert("length", false);
    unannounced.insert("action", action);
    QTest::newRow("20 MB without a length")
        << dealer << unannounced << cancelled << tooLarge << RequestWait;
    // 16777216 minus the 16-byte frame gives a 16777200-character name in an answer of exactly the
    // limit, which is accepted; one more filler byte is refused.
    QTest::newRow("largest answer taken")
        << dealer << huge("me", 200, largest - dealerFrame, "{\"AgentName\":\"{filler}\"}")
        << QStringLiteral("NoError %1").arg(largest - dealerFrame) << QString() << RequestWait;
    QTest::newRow("one byte more")
        << dealer << huge("me", 200, largest - dealerFrame + 1, "{\"AgentName\":\"{filler}\"}")
        << cancelled << tooLarge << RequestWait;
    // Taken as it comes, never inflated: compressed bytes are no JSON.
    QJsonObject compressed = huge("me", 200, 100000000, "{\"AgentName\":\"{filler}\"}");
    action = compressed.value("action").toObject();
    action.insert("gzip", true);
    compressed.insert("action", action);
    // With an empty logged text the log check is skipped for this row and the next.
    QTest::newRow("compressed answer of 100 MB")
        << dealer << compressed << QStringLiteral("ParseError") << QString() << RequestWait;
    // Arrays nested 100,000 levels deep must end as a ParseError within the deadline.
    QTest::newRow("arrays 100,000 deep")
        << points
        << QJsonObject { { "path", "points" },
               { "action", QJsonObject { { "type", "deep" }, { "depth", 100000 } } } }
        << QStringLiteral("ParseError") << QString() << RequestWait;
}

// A server that answers slowly, hugely or deeply ends the request in bounded time with an error
// of its own kind, and the log says why.
void TestKorvaneDealerAPI::hostileAnswers()
{
    QFETCH(Operation, operation);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, outcome);
    QFETCH(QString, logged);
    QFETCH(int, deadline);

    server.addFault(fault);
    const auto api = signedApi();
    api->setRequestTimeout(deadline);
    QCOMPARE(operation(*api, session), outcome);
    if (!logged.isEmpty())
        QVERIFY2(logLines.last().endsWith("; Server error: NoError; Description: " + logged),
            qPrintable(logLines.last()));
}

void TestKorvaneDealerAPI::echoedSecretsStayHidden_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("echo");
    QTest::addColumn<QString>("password");
    // What the log must show of the echo, secrets hidden; of a request that carries a password
    // none of the server's text is logged.
    QTest::addColumn<QString>("shown");

    // The password holds quotes, a backslash, a non-ASCII letter, a slash, a plus, angle brackets,
    // an ampersand and an apostrophe, which JSON, URL or HTML escaping can each change.
    const QString password = QStringLiteral("Pa\"ss\\wörd/+<1>&'");
    // inMessage repeats the request in the error message; asBody sends it as a 500 body in place
    // of {request}.
    const QJsonObject inMessage { { "type", "echo" } };
    const QJsonObject asBody { { "type", "echo" }, { "status", 500 },
        { "body", "You sent: {request}" } };
    const Operation signIn = signInWith(password);
    const Operation newPassword = newPasswordOf(password);
    const Operation newUser = newUserWith(password);
    const Operation dealer = [](Rest::KorvaneDealerAPI &api, const Rest::Session &session) {
        return summary(api.getDealerInfo(session));
    };
    // A regular expression for the masked Authorization header, each asterisk escaped.
    const QString maskedHeader = QStringLiteral("Korvane \\*\\*\\*, signature=\\*\\*\\*");

    // Rows with a password expect no server text in the log, so shown is empty; only the signed
    // request row expects the masked header to appear.
    QTest::newRow("sign-in, in the message")
        << signIn << "session" << inMessage << password << QString();
    QTest::newRow("sign-in, as the body") << signIn << "session" << asBody << password << QString();
    QTest::newRow("new password, in the message")
        << newPassword << "points/*/users/*/password" << inMessage << password << QString();
    QTest::newRow("new password, as the body")
        << newPassword << "points/*/users/*/password" << asBody << password << QString();
    QTest::newRow("new user, in the message")
        << newUser << "points/*/users" << inMessage << password << QString();
    QTest::newRow("new user, as the body")
        << newUser << "points/*/users" << asBody << password << QString();
    QTest::newRow("signed request, as the body")
        << dealer << "me" << asBody << QString() << maskedHeader;
}

// The server repeats the request, Authorization header and body included, in its error: no
// password, session key or signature of the request reaches a log line, in any escaped form. The
// operator reads the server's message as it came.
void TestKorvaneDealerAPI::echoedSecretsStayHidden()
{
    QFETCH(Operation, operation);
    QFETCH(QString, path);
    QFETCH(QJsonObject, echo);
    QFETCH(QString, password);
    QFETCH(QString, shown);

    QStringList lines;
    // A local list holds only this request's lines, so the checks below see nothing from earlier
    // tests.
    const auto api = newApi(server, &lines, DealerServer::operatorKeyPath());
    server.addFault({ { "path", path }, { "action", echo } });
    const int mark = server.requestMark();
    const QString outcome = operation(*api, session);
    QVERIFY(outcome.startsWith("ServerError"));
    // The server's record confirms the echo fault really answered this request.
    QCOMPARE(onlyRequestSince(mark).value("fault").toObject().value("type").toString(),
        QStringLiteral("echo"));
    // An echoed body is not a JSON error, so the outcome has an empty message, while in the
    // message case the outcome must hold shown; an empty pattern matches any text.
    if (echo.contains("body"))
        QCOMPARE(outcome, QStringLiteral("ServerError "));
    else
        QVERIFY2(outcome.contains(QRegularExpression(shown)), qPrintable(outcome));

    const QString log = lines.join('\n');
    if (!shown.isEmpty())
        QVERIFY2(log.contains(QRegularExpression(shown)), qPrintable(log));
    // No value is shown in part where the line is cut either.
    const QRegularExpression unmasked(
        QStringLiteral("(signature=|Password\\\\*\":\\\\*\")(?!\\*|\\.\\.\\. \\()"));
    QVERIFY2(!log.contains(unmasked), qPrintable(log));
    QStringList forms;
    // The session key is searched for too, because the echoed header carries it.
    for (const QString &secret : { password, session.sessionKey })
        forms << secretForms(secret);
    QCOMPARE(linesWithSecrets(lines, forms), QStringList());
}

void TestKorvaneDealerAPI::echoedCredentialsStayOutOfTheLog_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    // The server's error code, the kind it gives the error, and what the log says of the code.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("logged");

    // The space adds one more character whose encoded forms differ from the plain text.
    const QString password = QStringLiteral("Pa\"ss\\wörd/+<1>&' x");
    const QString code = QStringLiteral("InvalidRequest");
    const QString unknown = QStringLiteral("an unknown code");
    const QString badRequest = QStringLiteral("BadRequest");
    QTest::newRow("sign-in") << signInWith(password) << "session" << password << code
                             << badRequest << unknown;
    QTest::newRow("new user") << newUserWith(password) << "points/*/users" << password << code
                              << badRequest << unknown;
    QTest::newRow("new password") << newPasswordOf(password) << "points/*/users/*/password"
                                  << password << code << badRequest << unknown;
    // The server's error code is itself an encoded form of the password, so logging the code would
    // show it.
    QTest::newRow("password as the code")
        << signInWith(password) << "session" << password << echoedForms(password).first()
        << badRequest << unknown;
    // A password with nothing to escape reads like an ordinary code, so the client cannot tell
    // them apart by shape and logs no code it does not know.
    QTest::newRow("password of letters and digits as the code")
        << signInWith("Secret123") << "session" << "Secret123" << "Secret123" << badRequest
        << unknown;
    QTest::newRow("new password of digits as the code")
        << newPasswordOf("20240611") << "points/*/users/*/password" << "20240611" << "20240611"
        << badRequest << unknown;
    // Permissions is a code the client knows: it becomes the kind and is logged as "code
    // Permissions", while every other code is logged as "an unknown code".
    QTest::newRow("a code the client knows") << newUserWith(password) << "points/*/users"
                                             << password << "Permissions" << "Permissions"
                                             << "code Permissions";
}

// The server repeats the password in its error in every encoding a careless server uses, and
// may give it as its error code too. No list of encodings to hide can be complete, so the log
// tells of such a failure only the error's kind, the status, and the server's code when it is
// one the client knows; the operator reads the server's message as it came.
void TestKorvaneDealerAPI::echoedCredentialsStayOutOfTheLog()
{
    QFETCH(Operation, operation);
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(QString, code);
    QFETCH(QString, kind);
    QFETCH(QString, logged);

    QStringList lines;
    const auto api = newApi(server, &lines, DealerServer::operatorKeyPath());
    server.addFault({ { "path", path },
        { "action", QJsonObject { { "type", "echoforms" }, { "code", code } } } });
    const QString outcome = operation(*api, session);
    QVERIFY2(outcome.startsWith("ServerError Cannot accept html "), qPrintable(outcome));
    for (const QString &form : echoedForms(password))
        QVERIFY2(outcome.contains(form), qPrintable(form));

    QCOMPARE(linesWithSecrets(lines, allEchoedForms({ password })), QStringList());
    // The last line gives only kinds, status and code, such as "ServerError; Server error:
    // BadRequest; Description: HTTP status 400, an unknown code".
    QCOMPARE(lines.last(),
        QStringLiteral("ServerError; Server error: %1; Description: HTTP status 400, %2")
            .arg(kind, logged));
    // No "Data: " line may appear, so the answer's body is not logged for these requests.
    for (const QString &line : qAsConst(lines))
        QVERIFY2(!line.startsWith("Data: "), qPrintable(line));
}

void TestKorvaneDealerAPI::serverMessageReachesTheOperatorUnchanged_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    // Each password is one letter, or differs only by case from a word of the message, as
    // "PASSWORD" from "password", so masking it would change the message.
    QTest::newRow("sign-in with a one-letter password")
        << signInWith("a") << "session" << "Wrong AgentName, login or password";
    QTest::newRow("new user with a one-letter password")
        << newUserWith("s") << "points/*/users" << "User kassa5_3: password is too short";
    QTest::newRow("new password of another letter case")
        << newPasswordOf("PASSWORD") << "points/*/users/*/password"
        << "The password must differ from the old password";
}

// A short password or one that differs only in letter case from words of the server's message
// leaves that message as the server wrote it, and the log lines as they were written.
void TestKorvaneDealerAPI::serverMessageReachesTheOperatorUnchanged()
{
    QFETCH(Operation, operation);
    QFETCH(QString, path);
    QFETCH(QString, message);

    QStringList lines;
    const auto api = newApi(server, &lines, DealerServer::operatorKeyPath());
    server.addFault({ { "path", path },
        { "action",
            QJsonObject { { "type", "error" }, { "code", "InvalidRequest" },
                { "message", message } } } });
    QCOMPARE(operation(*api, session), QStringLiteral("ServerError ") + message);
    // The first line still shows the request path, so logging goes on as usual.
    QVERIFY2(lines.first().contains(QStringLiteral("/api/v2/")), qPrintable(lines.first()));
    // No "***" in any line means nothing in them was masked.
    QCOMPARE(lines.filter(QStringLiteral("***")), QStringList());
}

void TestKorvaneDealerAPI::sessionKeyMustFitAHeader_data()
{
    QTest::addColumn<QJsonObject>("key");
    QTest::addColumn<QString>("outcome");

    // sized makes a key of size copies of "k"; exactly sends the given key.
    const auto sized = [](int size) {
        return QJsonObject { { "type", "sessionkey" }, { "size", size }, { "fill", "k" } };
    };
    const auto exactly = [](const QString &key) {
        return QJsonObject { { "type", "sessionkey" }, { "key", key } };
    };
    // The limit is 1024 bytes of UTF-8, not characters: 512 two-byte letters fit, 513 do not.
    QTest::newRow("1 KiB") << sized(1024) << "NoError 1024";
    QTest::newRow("1 KiB and a byte") << sized(1025) << "ParseError";
    QTest::newRow("1 MB") << sized(1000000) << "ParseError";
    QTest::newRow("two bytes a letter, 1 KiB") << exactly(QString(512, QChar(0x436)))
                                               << "NoError 512";
    QTest::newRow("two bytes a letter, past 1 KiB") << exactly(QString(513, QChar(0x436)))
                                                    << "ParseError";
    // CR, LF, NUL, tab and DEL cannot stand in a header value and make the answer a ParseError,
    // while printable punctuation, quote and equals included, is taken as it is.
    QTest::newRow("CR LF and a header")
        << exactly("k1\r\nX-Injected: yes") << "ParseError";
    QTest::newRow("LF") << exactly("k1\nk2") << "ParseError";
    QTest::newRow("NUL") << exactly(QStringLiteral("k1") + QChar(0) + "k2") << "ParseError";
    QTest::newRow("tab") << exactly("k1\tk2") << "ParseError";
    QTest::newRow("DEL") << exactly("k1\x7fk2") << "ParseError";
    QTest::newRow("punctuation") << exactly("k1=+/\"k2") << "NoError 8";
}

// A session key goes into the header of every later request: one that is huge or holds a
// character a header value cannot carry makes the sign-in's answer a wrong one.
void TestKorvaneDealerAPI::sessionKeyMustFitAHeader()
{
    QFETCH(QJsonObject, key);
    QFETCH(QString, outcome);

    QStringList lines;
    const auto api = newApi(server, &lines, DealerServer::operatorKeyPath());
    server.addFault({ { "path", "session" }, { "action", key } });
    QCOMPARE(summary(api->getSession(DealerServer::NorthIden, "oper1", OperatorPassword),
                 [](const Rest::Session &value) { return value.sessionKey.size(); }),
        outcome);
    // A refused key is logged as an internal parse error with no server error.
    if (outcome == QLatin1String("ParseError"))
        QCOMPARE(lines.last(),
            QStringLiteral("ParseError; Server error: NoError; Description: Internal parse error"));
}

void TestKorvaneDealerAPI::logCarriesNoSecret()
{
    // QtTest runs slots in declaration order, so this runs last; more than 50 lines shows the
    // earlier tests' requests were logged into logLines.
    QVERIFY(logLines.size() > 50);
    // linesWithSecrets must find no line holding the operator password, the session key, a user
    // password from operations_data or the text "signature=".
    QCOMPARE(linesWithSecrets(logLines, secrets + QStringList { "user-secret", "signature=" }),
        QStringList());
}

void TestKorvaneDealerAPI::sessionKeyMaskedInItsFormsOnly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("logged");

    // The key holds a quote, a plus and a slash, so each row writes it in an escaped form that
    // differs from the plain text.
    const QString key = QStringLiteral("k\"1+2/3");
    QTest::newRow("JSON escapes with upper-case digits")
        << key << R"(Session k\u00221\u002B2\/3 unknown)" << "Session *** unknown";
    QTest::newRow("JSON escapes with lower-case digits")
        << key << R"(Session k\u00221\u002b2\/3 unknown)" << "Session *** unknown";
    QTest::newRow("percent-encoded with lower-case digits")
        << key << "Session k%221%2b2%2f3 unknown"
        << "Session *** unknown";
    // "agent" appears in "Agent" only with another case, and that word must stay as it was.
    QTest::newRow("a word like the key in another case")
        << "agent" << "Agent Smith unknown" << "Agent Smith unknown";
}

// The server's text about a request without credentials is logged with the session key hidden
// in the forms a server writes it in, and with nothing else changed.
void TestKorvaneDealerAPI::sessionKeyMaskedInItsFormsOnly()
{
    QFETCH(QString, key);
    QFETCH(QString, body);
    QFETCH(QString, logged);

    QStringList lines;
    const auto api = newApi(server, &lines, DealerServer::operatorKeyPath());
    const Rest::Session keyed = sessionUnder(*api, key);
    // Confirms the sign-in gave the chosen key before the test relies on it.
    QCOMPARE(keyed.sessionKey, key);
    server.addFault(
        { { "path", "me" }, { "action", QJsonObject { { "type", "error" }, { "body", body } } } });
    // The message is plain text rather than a JSON error, so the outcome shows no message.
    QCOMPARE(summary(api->getDealerInfo(keyed)), QStringLiteral("ServerError "));
    QCOMPARE(lines.last(),
        QStringLiteral("ServerError; Server error: BadRequest; Description: ") + logged);
}

// A session key may hold an Authorization item of its own, ahead of the real one: the signature
// the request carries is hidden all the same where the server repeats the header.
void TestKorvaneDealerAPI::signatureHiddenBehindALookalikeItem()
{
    const QString key = QStringLiteral("k1, signature=decoy");
    QStringList lines;
    const auto api = newApi(server, &lines, DealerServer::operatorKeyPath());
    const Rest::Session keyed = sessionUnder(*api, key);
    QCOMPARE(keyed.sessionKey, key);
    // The signature the client sends for GET Me, computed here to give the exact text to search
    // the log for.
    const QString signature
        = QString::fromLatin1(api->createSignature(api->createUrl("Me"), QByteArray()));
    QVERIFY(!signature.isEmpty());
    server.addFault({ { "path", "me" },
        { "action",
            QJsonObject { { "type", "echo" }, { "status", 500 }, { "body", "{request}" } } } });
    QCOMPARE(summary(api->getDealerInfo(keyed)), QStringLiteral("ServerError "));

    const QString log = lines.join('\n');
    // The real signature item is masked although the key puts a lookalike "signature=" item ahead
    // of it.
    QVERIFY2(log.contains("Authorization: Korvane ***, signature=***"), qPrintable(log));
    // Any "signature=" not followed by an asterisk means a value shows, the decoy's included.
    QVERIFY2(!log.contains(QRegularExpression("signature=(?!\\*)")), qPrintable(log));
    QCOMPARE(linesWithSecrets(lines, secretForms(signature)), QStringList());
}

QTEST_GUILESS_MAIN(TestKorvaneDealerAPI)
#include "testkorvanedealerapi.moc"
