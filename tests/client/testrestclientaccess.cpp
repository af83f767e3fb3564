/*
 * Tests RestClient's sign-in, session handling and key handling against the local DealerServer.
 * Covered are sign-in with a key or a one-time code, refused and unfit sign-ins, untrusted
 * certificates and missing or canceled code entries. Further tests cover public key upload and
 * private key checks, whether a failed request may have been carried out, address support probing,
 * expired sessions, answers that arrive after the session ended, and debug log lines.
 * ServerFixture supplies the server, keyDir, lines and the helpers; init resets the server before
 * each test. Each test weighs the client's signals and Reply against the requests the server
 * recorded after a mark.
 */
#include "dealerserver.h"
#include "restclienttestsupport.h"

#include "client/clientconfig.h"
#include "keysmith/rsakey.h"
#include "platform/data/stagepoint.h"

#include <QFile>
#include <QJsonArray>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace RestClientTestSupport;

namespace {

const QString DealerIden = DealerServer::NorthIden;
const QString KeyOperator = QStringLiteral("oper1");
const QString KeyPassword = QStringLiteral("demo-oper1");
const QString SmsOperator = QStringLiteral("smsoper");
const QString SmsPassword = QStringLiteral("demo-sms");
// The text a reply carries when no answer reaches the client.
const QString NetworkErrorText
    = QStringLiteral("Network error\nCheck internet connection or proxy settings");
// An answer the server keeps until the test removes its rule.
const QJsonObject Held { { "type", "hold" } };

// Keeps the requests with the given method whose path ends with pathEnd, ignoring case, so
// "/Me/PublicKey" matches a recorded "/api/v2/me/publickey".
QList<QJsonObject> requestsTo(
    const QList<QJsonObject> &entries, const QString &method, const QString &pathEnd)
{
    QList<QJsonObject> found;
    for (const QJsonObject &entry : entries) {
        if (entry.value("method").toString() == method
            && entry.value("path").toString().endsWith(pathEnd, Qt::CaseInsensitive))
            found.append(entry);
    }
    return found;
}

} // namespace

class TestRestClientAccess : public QObject, private ServerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void signInKeepsTheSession_data();
    void signInKeepsTheSession();
    void badPasswordGivesTheServersText();
    void unfitSessionKeyStartsNoSession_data();
    void unfitSessionKeyStartsNoSession();
    void untrustedCertificateReachesNothing();
    void missingCodeEntryEndsTheSignIn();
    void canceledCodeEntry();
    void keyRenewal();
    void keyUploadOfABlockedOperator();
    void whetherAFailedRequestMayHaveBeenCarriedOut_data();
    void whetherAFailedRequestMayHaveBeenCarriedOut();
    void keyUploadWhoseAnswerIsLost_data();
    void keyUploadWhoseAnswerIsLost();
    void privateKeyCheck_data();
    void privateKeyCheck();
    void addressSupport_data();
    void addressSupport();
    void requestsInFlightReportOneDisconnect();
    void answersAfterTheSessionEndedAreDropped_data();
    void answersAfterTheSessionEndedAreDropped();
    void answersAfterANewSignInAreDropped();
    void debugLinesOnlyWhenWanted_data();
    void debugLinesOnlyWhenWanted();

private:
    QString signatureOfNextRequest(RestClient *client);
};

// The server's verdict on the signature of the client's next request, sent
// once no fault is left: "ok", "bad" or "absent".
QString TestRestClientAccess::signatureOfNextRequest(RestClient *client)
{
    // Faults are cleared so no leftover rule answers the probe; the address support test is used
    // only as a request the client signs.
    server.clearFaults();
    QSignalSpy probed(client, &RestClient::testAddressSupportFinished);
    const int mark = server.requestMark();
    client->startTestAddressSupport();
    if (!waitFor(probed, 1))
        return QStringLiteral("no answer");
    // The probe's request is the first recorded after the mark; if none was recorded, value(0)
    // gives an empty object and the verdict is an empty string.
    return server.requestsSince(mark).value(0).value("signature").toString();
}

void TestRestClientAccess::initTestCase()
{
    QVERIFY2(startServer(), qPrintable(server.errorText()));
}

void TestRestClientAccess::init()
{
    resetServer();
}

void TestRestClientAccess::signInKeepsTheSession_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<int>("codeEntries");

    // The key operator signs in with no code entry, the other operator with exactly one.
    QTest::newRow("key") << KeyOperator << KeyPassword << true << 0;
    QTest::newRow("one-time code") << SmsOperator << SmsPassword << false << 1;
}

void TestRestClientAccess::signInKeepsTheSession()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, withKey);
    QFETCH(int, codeEntries);

    auto client = newClient(server, &lines);
    ServerCodeCreater codes(&server, login);
    client->setVerificationCodeInputProcessCreater(&codes);
    if (withKey)
        client->setPrivateKey(operatorKeyCopy(keyDir));
    const Reply reply = signIn(client.get(), DealerIden, login, password);
    QVERIFY2(reply.isOk(), qPrintable(reply.textError()));
    QVERIFY(reply.textError().isEmpty());
    QCOMPARE(codes.started, codeEntries);

    // The next request goes out with the session just made.
    QSignalSpy dataLoaded(client->IRepository::signaler, &RepositorySignaler::dataLoaded);
    const int mark = server.requestMark();
    client->loadData();
    QVERIFY(waitFor(dataLoaded, 1));
    QVERIFY2(replyAt(dataLoaded, 0, 0).isOk(), qPrintable(replyAt(dataLoaded, 0, 0).textError()));
    const QJsonObject me = requestsTo(server.requestsSince(mark), "GET", "/Me").value(0);
    // The next request carried the new session, and it is signed only when a private key is set.
    QCOMPARE(me.value("session").toString(), QStringLiteral("valid"));
    QCOMPARE(me.value("signature").toString(),
        withKey ? QStringLiteral("ok") : QStringLiteral("absent"));
    // The password never reaches the log in plain form.
    for (const QString &line : lines)
        QVERIFY2(!line.contains(password), qPrintable(line));
}

void TestRestClientAccess::badPasswordGivesTheServersText()
{
    auto client = newClient(server, &lines);
    QSignalSpy disconnected(client->IAccess::signaler, &AccessSignaler::disconnected);
    const Reply reply = signIn(client.get(), DealerIden, KeyOperator, QStringLiteral("wrong"));
    QVERIFY(!reply.isOk());
    QCOMPARE(reply.textError(), QStringLiteral("Invalid agent number, login or password"));
    // A refused sign-in is not a lost session, so no disconnect is reported.
    QCOMPARE(disconnected.count(), 0);
}

void TestRestClientAccess::unfitSessionKeyStartsNoSession_data()
{
    QTest::addColumn<QJsonObject>("key");

    QTest::newRow("1 MB") << QJsonObject { { "type", "sessionkey" }, { "size", 1000000 } };
    QTest::newRow("CR LF and a header")
        << QJsonObject { { "type", "sessionkey" }, { "key", "k1\r\nX-Injected: yes" } };
}

// A sign-in whose session key could not travel in a header fails as a wrong answer, and the
// requests after it go out without that key.
void TestRestClientAccess::unfitSessionKeyStartsNoSession()
{
    QFETCH(QJsonObject, key);

    auto client = newClient(server, &lines);
    client->setPrivateKey(operatorKeyCopy(keyDir));
    server.addFault(faultRule("POST", "session", key));
    const Reply reply = signIn(client.get(), DealerIden, KeyOperator, KeyPassword);
    QVERIFY(!reply.isOk());
    QCOMPARE(reply.textError(), QStringLiteral("Internal error\nPlease contact support"));

    QSignalSpy dataLoaded(client->IRepository::signaler, &RepositorySignaler::dataLoaded);
    const int mark = server.requestMark();
    client->loadData();
    QVERIFY(waitFor(dataLoaded, 1));
    const QList<QJsonObject> sent = server.requestsSince(mark);
    // Only the data request went out; its Authorization header has an empty session key with a
    // signature, and the server knows no session for it.
    QCOMPARE(methodsAndPaths(sent), QStringList { "GET Me" });
    QCOMPARE(
        sent.at(0).value("authorization").toString(), QStringLiteral("Korvane , signature=***"));
    QCOMPARE(sent.at(0).value("session").toString(), QStringLiteral("unknown"));
    // No recorded header starts with "X-", so the injected header never went out.
    for (const QJsonValue &header : sent.at(0).value("headers").toArray())
        QVERIFY2(!header.toArray().at(0).toString().startsWith("X-"),
            qPrintable(header.toArray().at(0).toString()));
}

void TestRestClientAccess::untrustedCertificateReachesNothing()
{
    const QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    QSslConfiguration untrusting = trusting;
    // Only system roots are trusted, so the test server's certificate is not.
    untrusting.setCaCertificates(QSslConfiguration::systemCaCertificates());
    QSslConfiguration::setDefaultConfiguration(untrusting);
    auto client = newClient(server, &lines);
    const int mark = server.requestMark();
    const Reply reply = signIn(client.get(), DealerIden, KeyOperator, KeyPassword);
    // The trusting configuration is put back before any check, since a failing check returns early
    // and would leave later tests unable to connect.
    QSslConfiguration::setDefaultConfiguration(trusting);
    QVERIFY(!reply.isOk());
    QCOMPARE(reply.textError(), NetworkErrorText);
    // The TLS handshake failed before any HTTP request reached the server.
    QCOMPARE(server.requestsSince(mark).size(), 0);
}

void TestRestClientAccess::missingCodeEntryEndsTheSignIn()
{
    auto client = newClient(server, &lines);
    const Reply reply = signIn(client.get(), DealerIden, SmsOperator, SmsPassword);
    QVERIFY(!reply.isOk());
    // With no code entry factory, a sign-in that needs a code ends as a cancellation.
    QCOMPARE(reply.textError(), QStringLiteral("Operation canceled by user"));
}

void TestRestClientAccess::canceledCodeEntry()
{
    auto client = newClient(server, &lines);
    ServerCodeCreater codes(&server, SmsOperator);
    codes.cancel = true;
    client->setVerificationCodeInputProcessCreater(&codes);
    const Reply reply = signIn(client.get(), DealerIden, SmsOperator, SmsPassword);
    QVERIFY(!reply.isOk());
    QCOMPARE(reply.textError(), QStringLiteral("Operation canceled by user"));
    // The one entry started and canceled, and no second one was asked for.
    QCOMPARE(codes.started, 1);
}

void TestRestClientAccess::keyRenewal()
{
    auto client = signedIn();
    QVERIFY(client);
    std::unique_ptr<Keysmith::RsaKey> key(Keysmith::RsaKey::generate(Keysmith::RsaKey::Bits1024));
    QVERIFY(key);
    const QString publicPath = keyDir.filePath(QStringLiteral("renewed.public.key"));
    const QString privatePath = keyDir.filePath(QStringLiteral("renewed.private.key"));
    QVERIFY(key->savePublicKey(Keysmith::RsaKey::Blob, publicPath));
    QVERIFY(key->savePrivateKey(Keysmith::RsaKey::Blob, privatePath));
    QFile publicFile(publicPath);
    QVERIFY(publicFile.open(QIODevice::ReadOnly));
    const QByteArray publicKey = publicFile.readAll();

    ServerCodeCreater codes(&server, KeyOperator);
    int putsBeforeCode = -1;
    const int mark = server.requestMark();
    // The count of key uploads at the moment the entry starts; it stays at -1 if no entry ever
    // starts.
    codes.onStart = [&] {
        putsBeforeCode = requestsTo(server.requestsSince(mark), "PUT", "/Me/PublicKey").size();
    };
    client->setVerificationCodeInputProcessCreater(&codes);
    QSignalSpy updated(client->IAccess::signaler, &AccessSignaler::publicKeyUpdated);
    client->updatePublicKey(publicKey);
    QVERIFY(waitFor(updated, 1));
    QVERIFY2(replyAt(updated, 0, 0).isOk(), qPrintable(replyAt(updated, 0, 0).textError()));
    // No upload had gone out when the code was asked for.
    QCOMPARE(putsBeforeCode, 0);
    const QList<QJsonObject> puts = requestsTo(server.requestsSince(mark), "PUT", "/Me/PublicKey");
    QCOMPARE(puts.size(), 1);
    // The server received the file's bytes exactly.
    QCOMPARE(
        QByteArray::fromBase64(puts.at(0).value("bodyBase64").toString().toLatin1()), publicKey);

    // From now on the server checks signatures against the new key.
    client->setPrivateKey(privatePath);
    QSignalSpy dataLoaded(client->IRepository::signaler, &RepositorySignaler::dataLoaded);
    const int afterUpload = server.requestMark();
    client->loadData();
    QVERIFY(waitFor(dataLoaded, 1));
    QVERIFY(replyAt(dataLoaded, 0, 0).isOk());
    QCOMPARE(requestsTo(server.requestsSince(afterUpload), "GET", "/Me")
                 .value(0)
                 .value("signature")
                 .toString(),
        QStringLiteral("ok"));

    // The old operator key now fails, as the server checks against the uploaded key.
    client->setPrivateKey(operatorKeyCopy(keyDir));
    client->loadData();
    QVERIFY(waitFor(dataLoaded, 2));
    QVERIFY(!replyAt(dataLoaded, 1, 0).isOk());
}

void TestRestClientAccess::keyUploadOfABlockedOperator()
{
    auto client = signedIn();
    QVERIFY(client);
    // The upload is refused with UserInactive and status 403.
    server.addFault(faultRule("PUT", "me/publickey", errorAction("UserInactive", 403)));
    ServerCodeCreater codes(&server, KeyOperator);
    client->setVerificationCodeInputProcessCreater(&codes);
    QList<QString> order;
    connect(client->IAccess::signaler, &AccessSignaler::publicKeyUpdated, this,
        [&order](const Reply &reply) { order.append("updated " + reply.textError()); });
    connect(client->IAccess::signaler, &AccessSignaler::userBlocked, this,
        [&order](const QString &text) { order.append("blocked " + text); });
    QSignalSpy blocked(client->IAccess::signaler, &AccessSignaler::userBlocked);
    // 148 bytes, the size of a 1024-bit public key blob; the content does not matter, as the fault
    // answers in the server's place.
    client->updatePublicKey(QByteArray(148, 'k'));
    QVERIFY(waitFor(blocked, 1));
    // The upload's own reply comes first, carrying the blocked text, and only then the blocked
    // signal.
    QCOMPARE(order,
        (QList<QString> { "updated The operator is blocked", "blocked The operator is blocked" }));
}

void TestRestClientAccess::whetherAFailedRequestMayHaveBeenCarriedOut_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("unknown");

    QTest::newRow("refused by the server") << "wrong password" << false;
    QTest::newRow("connection refused") << "closed port" << false;
    QTest::newRow("certificate not trusted") << "untrusted" << false;
    // A reset or a cut answer came after the request went out, so the server may have carried it
    // out.
    QTest::newRow("connection reset") << "reset" << true;
    QTest::newRow("answer cut") << "truncate" << true;
}

// A request that never reached the server, or that the server refused, was
// not carried out; one that went out and got no whole answer may have been.
void TestRestClientAccess::whetherAFailedRequestMayHaveBeenCarriedOut()
{
    QFETCH(QString, failure);
    QFETCH(bool, unknown);

    auto client = newClient(server, &lines);
    const QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    QString password = KeyPassword;
    if (failure == QLatin1String("wrong password")) {
        password = QStringLiteral("not-the-password");
    } else if (failure == QLatin1String("closed port")) {
        // A local port is bound and then closed, so connecting to it is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        ClientConfig config;
        server.configure(config);
        config.setPort(closed.serverPort());
        closed.close();
        client->setClientConfig(config);
    } else if (failure == QLatin1String("untrusted")) {
        QSslConfiguration untrusting = trusting;
        untrusting.setCaCertificates(QSslConfiguration::systemCaCertificates());
        QSslConfiguration::setDefaultConfiguration(untrusting);
    } else {
        server.addFault(faultRule("POST", "session", QJsonObject { { "type", failure } }));
    }
    const Reply reply = signIn(client.get(), DealerIden, KeyOperator, password);
    // Restored before the checks so an early failure leaves later rows trusting the server.
    QSslConfiguration::setDefaultConfiguration(trusting);
    QVERIFY(!reply.isOk());
    QCOMPARE(reply.isOutcomeUnknown(), unknown);
}

void TestRestClientAccess::keyUploadWhoseAnswerIsLost_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("action");
    // Request timeout in milliseconds; zero keeps the client's default.
    QTest::addColumn<int>("deadline");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("unknown");
    // Whether the server stored the key, as the next signature shows; "done" in a fault makes the
    // server store it before failing.
    QTest::addColumn<bool>("taken");

    const QJsonObject none;
    QTest::newRow("taken") << "me/publickey" << none << 0 << true << false << true;
    QTest::newRow("refused by the server")
        << "me/publickey" << errorAction("InvalidRequest", 400) << 0 << false << false << false;
    // A 500 from the server may come before or after its change, so the outcome is unknown, and
    // here the key was not stored.
    QTest::newRow("the server's own failure before its change")
        << "me/publickey" << errorAction("Internal", 500) << 0 << false << true << false;
    QJsonObject failedAfterCommit = errorAction("Internal", 500);
    failedAfterCommit.insert("done", true);
    QTest::newRow("the server's own failure after its change")
        << "me/publickey" << failedAfterCommit << 0 << false << true << true;
    QTest::newRow("taken, then the answer cut")
        << "me/publickey" << QJsonObject { { "type", "truncate" } } << 0 << false << true << true;
    QTest::newRow("taken, then no answer until the deadline")
        << "me/publickey" << QJsonObject { { "type", "stall" }, { "done", true } } << 1500 << false
        << true << true;
    QTest::newRow("taken, then the connection reset")
        << "me/publickey" << QJsonObject { { "type", "reset" }, { "done", true } } << 0 << false
        << true << true;
    QTest::newRow("the connection reset before it was taken")
        << "me/publickey" << QJsonObject { { "type", "reset" } } << 0 << false << true << false;
    for (const int status : { 500, 502, 504 }) {
        // A gateway page in the server's place cannot say whether the server acted, so each of
        // 500, 502 and 504 gives an unknown outcome.
        QTest::addRow("a gateway's %d in the server's place", status)
            << "me/publickey"
            << QJsonObject { { "type", "body" }, { "status", status },
                   { "body", "<html><h1>Gateway failure</h1></html>" },
                   { "contentType", "text/html" } }
            << 0 << false << true << false;
    }
    QTest::newRow("an answer that is not JSON")
        << "me/publickey" << QJsonObject { { "type", "body" }, { "body", "<h1>OK</h1>" } } << 0
        << false << true << false;
    // A cut code request happens before the key is sent, so the outcome is known: not carried out.
    QTest::newRow("the code request cut: the key never went out")
        << "otp" << QJsonObject { { "type", "truncate" } } << 0 << false << false << false;
}

// What the reply of a key upload says the server may have done, against what
// the server did: a key it took signs the next request.
void TestRestClientAccess::keyUploadWhoseAnswerIsLost()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, action);
    QFETCH(int, deadline);
    QFETCH(bool, ok);
    QFETCH(bool, unknown);
    QFETCH(bool, taken);

    auto client = signedIn();
    QVERIFY(client);
    std::unique_ptr<Keysmith::RsaKey> key(Keysmith::RsaKey::generate(Keysmith::RsaKey::Bits1024));
    QVERIFY(key);
    const QString privatePath = keyDir.filePath(QStringLiteral("renewed.private.key"));
    QVERIFY(key->savePrivateKey(Keysmith::RsaKey::Blob, privatePath));
    ServerCodeCreater codes(&server, KeyOperator);
    client->setVerificationCodeInputProcessCreater(&codes);
    if (!action.isEmpty())
        server.addFault(faultRule(path == QLatin1String("otp") ? "POST" : "PUT", path, action));
    if (deadline)
        client->setRequestTimeout(deadline);
    QSignalSpy updated(client->IAccess::signaler, &AccessSignaler::publicKeyUpdated);
    client->updatePublicKey(key->publicKeyData(Keysmith::RsaKey::Blob));
    QVERIFY(waitFor(updated, 1));
    const Reply reply = replyAt(updated, 0, 0);
    QCOMPARE(reply.isOk(), ok);
    QCOMPARE(reply.isOutcomeUnknown(), unknown);

    // Signing with the new key passes the server's check only if the server stored it.
    client->setPrivateKey(privatePath);
    QCOMPARE(
        signatureOfNextRequest(client.get()), taken ? QStringLiteral("ok") : QStringLiteral("bad"));
}

void TestRestClientAccess::privateKeyCheck_data()
{
    QTest::addColumn<QString>("keyFile");
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("unknown");
    // Requests the check sends: none when the file holds no usable private key, which gives an
    // unknown outcome.
    QTest::addColumn<int>("requests");

    const QJsonObject none;
    QTest::newRow("the operator's key") << "operator" << none << true << false << 1;
    QTest::newRow("another key") << "other" << none << false << false << 1;
    QTest::newRow("no answer until the deadline")
        << "operator" << QJsonObject { { "type", "stall" } } << false << true << 1;
    // An expired session makes the check unable to tell, and it reports no disconnect.
    QTest::newRow("the session expired")
        << "operator" << errorAction("SessionExpired", 401) << false << true << 1;
    QTest::newRow("refused for another reason")
        << "other" << errorAction("Internal", 500) << false << true << 1;
    QTest::newRow("a public key only") << "public" << none << false << true << 0;
    QTest::newRow("no file") << "missing" << none << false << true << 0;
}

// One read signed by the key of a file, for that read only: the server's
// verdict on its signature, or that the check could not tell.
void TestRestClientAccess::privateKeyCheck()
{
    QFETCH(QString, keyFile);
    QFETCH(QJsonObject, action);
    QFETCH(bool, ok);
    QFETCH(bool, unknown);
    QFETCH(int, requests);

    auto client = signedIn();
    QVERIFY(client);
    std::unique_ptr<Keysmith::RsaKey> other(Keysmith::RsaKey::generate(Keysmith::RsaKey::Bits1024));
    QVERIFY(other);
    QString path = keyDir.filePath(keyFile + QStringLiteral(".private.key"));
    // Any file an earlier row left under this name is removed, so the missing-file row finds none.
    QFile::remove(path);
    if (keyFile == QLatin1String("operator"))
        path = operatorKeyCopy(keyDir);
    else if (keyFile == QLatin1String("other"))
        QVERIFY(other->savePrivateKey(Keysmith::RsaKey::Blob, path));
    else if (keyFile == QLatin1String("public"))
        QVERIFY(other->savePublicKey(Keysmith::RsaKey::Blob, path));
    if (!action.isEmpty())
        server.addFault(faultRule("GET", "me", action));
    // Bounds the stalled row at 1.5 seconds.
    client->setRequestTimeout(1500);
    // The client signs with a key of its own, which the check leaves alone.
    client->setPrivateKey(operatorKeyCopy(keyDir));
    QSignalSpy checked(client->IAccess::signaler, &AccessSignaler::privateKeyChecked);
    QSignalSpy disconnected(client->IAccess::signaler, &AccessSignaler::disconnected);
    const int mark = server.requestMark();
    client->checkPrivateKey(path);
    // The check's result never arrives within the call itself.
    QCOMPARE(checked.size(), 0);
    QVERIFY(waitFor(checked, 1));
    const Reply reply = replyAt(checked, 0, 0);
    QCOMPARE(reply.isOk(), ok);
    QCOMPARE(reply.isOutcomeUnknown(), unknown);
    QCOMPARE(disconnected.size(), 0);
    QCOMPARE(server.requestsSince(mark).size(), requests);

    // The client's own key still signs after the check.
    QCOMPARE(signatureOfNextRequest(client.get()), QStringLiteral("ok"));
}

void TestRestClientAccess::addressSupport_data()
{
    QTest::addColumn<QString>("iden");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<bool>("supported");

    QTest::newRow("supported") << DealerIden << KeyOperator << KeyPassword << QJsonObject() << true;
    QTest::newRow("country without addresses") << DealerServer::SteppeIden << "steppe"
                                               << "demo-steppe" << QJsonObject() << false;
    // An error code that differs from the expected one only in case still means unsupported.
    QTest::newRow("code in another case") << DealerIden << KeyOperator << KeyPassword
                                          << errorAction("unsupportedBYcountry", 400) << false;
    // Only that refusal means unsupported; a network failure or any other error counts as
    // supported.
    QTest::newRow("network failure counts as supported")
        << DealerIden << KeyOperator << KeyPassword << QJsonObject { { "type", "reset" } } << true;
    QTest::newRow("other server error counts as supported")
        << DealerIden << KeyOperator << KeyPassword << errorAction("Internal", 500) << true;
}

void TestRestClientAccess::addressSupport()
{
    QFETCH(QString, iden);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QJsonObject, action);
    QFETCH(bool, supported);

    auto client = signedIn(iden, login, password);
    QVERIFY(client);
    if (!action.isEmpty())
        server.addFault(faultRule("GET", "points/locationtypes", action));
    QSignalSpy finished(client.get(), &RestClient::testAddressSupportFinished);
    client->startTestAddressSupport();
    QVERIFY(waitFor(finished, 1));
    QCOMPARE(finished.at(0).at(0).toBool(), supported);
}

void TestRestClientAccess::requestsInFlightReportOneDisconnect()
{
    auto client = signedIn();
    QVERIFY(client);
    QSignalSpy disconnected(client->IAccess::signaler, &AccessSignaler::disconnected);
    QSignalSpy pages(client->IRepository::signaler, &RepositorySignaler::pointListLoaded);
    QSignalSpy localities(client->IRepository::signaler, &RepositorySignaler::localitiesLoaded);
    // The server expires every session, so each of the three requests below is refused with 401.
    server.control("POST", QStringLiteral("/sessions/expire"), QJsonObject());
    lines.clear();
    client->loadPoints(0, 25, QString());
    client->loadPoints(25, 25, QString());
    client->loadLocalities(QStringLiteral("Мос"));
    // Waits for the three 401 log lines, then a short pause lets any late signal arrive before
    // counting.
    QVERIFY(waitForLines(lines, QStringLiteral("HTTP status: 401"), 3));
    QTest::qWait(50);
    // Three refusals report a single disconnect, and no data signal fires for the refused
    // requests.
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.at(0).at(0).toString(), QStringLiteral("The session has expired"));
    QCOMPARE(pages.count(), 0);
    QCOMPARE(localities.count(), 0);
    QCOMPARE(creatorOf(client.get())->created, 0);

    // A new sign-in's own expiry is reported again.
    QVERIFY(signIn(client.get(), DealerIden, KeyOperator, KeyPassword).isOk());
    server.control("POST", QStringLiteral("/sessions/expire"), QJsonObject());
    client->loadPoints(0, 25, QString());
    QVERIFY(waitFor(disconnected, 2));
}

void TestRestClientAccess::answersAfterTheSessionEndedAreDropped_data()
{
    QTest::addColumn<bool>("operatorLeaves");

    QTest::newRow("the server ends the session") << false;
    QTest::newRow("the operator logs out") << true;
}

void TestRestClientAccess::answersAfterTheSessionEndedAreDropped()
{
    QFETCH(bool, operatorLeaves);

    auto client = signedIn();
    QVERIFY(client);
    // The page and point update answers are held until the faults are cleared.
    server.addFault(faultRule("GET", "points", Held));
    server.addFault(faultRule("PUT", "points/17", Held));
    // When the server ends the session, the data request is answered with SessionExpired.
    if (!operatorLeaves)
        server.addFault(faultRule("GET", "me", errorAction("SessionExpired", 401)));
    QSignalSpy disconnected(client->IAccess::signaler, &AccessSignaler::disconnected);
    QSignalSpy pages(client->IRepository::signaler, &RepositorySignaler::pointListLoaded);
    QSignalSpy updated(client->IRepository::signaler, &RepositorySignaler::pointUpdated);
    QSignalSpy dealer(client->IRepository::signaler, &RepositorySignaler::dealerDataLoaded);
    QSignalSpy dataLoaded(client->IRepository::signaler, &RepositorySignaler::dataLoaded);

    StagePoint point(17, QStringLiteral("Old"), true, AddressRecord(), PointSerialType::Set,
        PointType::JavaMobile);
    point.title()->setNewValue(QStringLiteral("New"));
    lines.clear();
    client->loadPoints(0, 25, QString());
    client->updatePoint(&point);
    client->loadData();
    if (operatorLeaves)
        client->logout();
    else
        QVERIFY(waitFor(disconnected, 1));
    // The two answers come only after the session's end, however long the
    // answer that ends it takes.
    server.clearFaults();
    // The two held answers, plus the data request's own 200 when the operator logged out, since no
    // fault refused it.
    QVERIFY(waitForLines(lines, QStringLiteral("HTTP status: 200"), operatorLeaves ? 3 : 2));
    QTest::qWait(50);
    QCOMPARE(disconnected.count(), operatorLeaves ? 0 : 1);
    QCOMPARE(pages.count(), 0);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(dealer.count(), 0);
    QCOMPARE(dataLoaded.count(), 0);
    QCOMPARE(creatorOf(client.get())->created, 0);
    // The dropped update answer leaves the point's new title pending.
    QVERIFY(point.title()->isChanged());
    QVERIFY(lines.contains(QStringLiteral("An answer for a session that has ended was dropped")));
}

void TestRestClientAccess::answersAfterANewSignInAreDropped()
{
    auto client = signedIn();
    QVERIFY(client);
    // The page answer is delayed one second, so it arrives after the new sign-in below.
    server.addFault(
        faultRule("GET", "points", QJsonObject { { "type", "delay" }, { "seconds", 1 } }));
    QSignalSpy pages(client->IRepository::signaler, &RepositorySignaler::pointListLoaded);
    lines.clear();
    client->loadPoints(0, 25, QString());
    QVERIFY(signIn(client.get(), DealerIden, KeyOperator, KeyPassword).isOk());
    // One 200 for the new sign-in and one for the delayed page, which is then dropped.
    QVERIFY(waitForLines(lines, QStringLiteral("HTTP status: 200"), 2));
    QTest::qWait(50);
    QCOMPARE(pages.count(), 0);
    QCOMPARE(creatorOf(client.get())->created, 0);

    client->loadPoints(0, 25, QString());
    QVERIFY(waitFor(pages, 1));
    QVERIFY(replyAt(pages, 0, 2).isOk());
    // The loaded list is handed over through the signal, and the test deletes it.
    delete pages.at(0).at(0).value<IPointList *>();
}

void TestRestClientAccess::debugLinesOnlyWhenWanted_data()
{
    QTest::addColumn<QJsonObject>("fault");

    QTest::newRow("a page") << QJsonObject();
    // A refused page, so the error's body is checked as well as a normal answer.
    QTest::newRow("a refused page")
        << faultRule("GET", "points",
               QJsonObject { { "type", "error" }, { "status", 500 },
                   { "body", R"({"Error":{"Code":"Internal","Message":"Try again later"}})" } });
}

// An answer's body is a debug line, made only while debug lines are wanted; every other line is
// the same either way.
void TestRestClientAccess::debugLinesOnlyWhenWanted()
{
    QFETCH(QJsonObject, fault);

    auto client = signedIn();
    QVERIFY(client);
    if (!fault.isEmpty())
        server.addFault(fault);
    QList<QPair<QString, bool>> written;
    connect(client->IAccess::signaler, &AccessSignaler::log,
        [&written](const QString &text, bool isDebug) { written.append({ text, isDebug }); });
    // Loads one page with debug lines on or off and returns every log line the client wrote, with
    // its debug flag.
    const auto linesOfAPage = [&](bool debugWanted) {
        written.clear();
        client->setDebugLogEnabled(debugWanted);
        QSignalSpy loaded(client->IRepository::signaler, &RepositorySignaler::pointListLoaded);
        client->loadPoints(0, 25, QString());
        if (waitFor(loaded, 1))
            delete loaded.at(0).at(0).value<IPointList *>();
        return written;
    };

    const QList<QPair<QString, bool>> withDebug = linesOfAPage(true);
    const QList<QPair<QString, bool>> withoutDebug = linesOfAPage(false);
    QList<QPair<QString, bool>> debugLines;
    QList<QPair<QString, bool>> otherLines;
    for (const auto &line : withDebug)
        (line.second ? debugLines : otherLines).append(line);
    // Exactly one debug line, the answer's body.
    QCOMPARE(debugLines.size(), 1);
    QVERIFY2(debugLines.first().first.startsWith("Data: {"), qPrintable(debugLines.first().first));
    QVERIFY(otherLines.size() >= 2);
    // Every other line is the same whether debug lines are wanted or not.
    QCOMPARE(withoutDebug, otherLines);
}

QTEST_GUILESS_MAIN(TestRestClientAccess)

#include "testrestclientaccess.moc"
