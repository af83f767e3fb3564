/*
 * Tests that the REST dealer API asks the operator for a one-time code when the server demands
 * one, sends the refused request again with the code, and keeps the code, the password and session
 * keys out of its log. ScriptedCodeCreater plays the operator from a list of answers. Each test
 * sets those answers, drives the API against the local DealerServer, and compares the requests the
 * server recorded after a mark with the expected exchange. Every API made by codeApi writes to the
 * shared logLines, and every code and session key seen is added to secrets, so the last slot can
 * check the whole run's log. init clears server faults and the shared creater's state before each
 * test.
 */
#include "apitestsupport.h"
#include "dealerserver.h"
#include "secretforms.h"

#include "client/iverificationcodeinputprocess.h"
#include "client/iverificationcodeinputprocesscreater.h"
#include "client/rest/korvanedealerapi.h"

#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace ApiTestSupport;

namespace {

// Markers an answer may hold. Cancel makes the entry emit canceled. ServerCode inside an answer is
// replaced by the code the server issued last, so " \t@server \n" becomes that code with the same
// blanks around it.
const QString Cancel = QStringLiteral("@cancel");
const QString ServerCode = QStringLiteral("@server");
// A refusal of the request sent with the code that gives the code as its error code.
const QString CodeAsCode = QStringLiteral("code as code");

// The operator's part in a code entry, played from a list of answers: a text to type, in which
// "@server" stands for the code the server issued last, or "@cancel" to close the entry.
class ScriptedCodeCreater : public IVerificationCodeInputProcessCreater
{
public:
    IVerificationCodeInputProcess *create() override;

    // Taken from the front by create, one per code entry; once the list is empty, each new entry
    // cancels.
    QStringList answers;
    // Called only for an answer that is not Cancel, and only when the entry acts, so it reads the
    // code issued for the request that caused this entry.
    std::function<QString()> serverCode;
    // Runs inside start, before the entry answers, so a test can snapshot which requests went out
    // before the code was asked for.
    std::function<void()> onStart;
    // The phone passed to each start, in order; its size counts the entries started.
    QStringList phones;
    // Guarded pointers to every process created; processesReleased needs all of them to become
    // null, which is how the tests see the API delete each entry.
    QList<QPointer<QObject>> processes;
    // Counts answers during whose signal the process itself was destroyed.
    int deletedInsideSignal = 0;
};

// One code entry. start records the phone and defers the answer through a zero-delay timer, so the
// API has start's return before it sees finished or canceled.
class ScriptedCodeProcess : public QObject, public IVerificationCodeInputProcess
{
public:
    ScriptedCodeProcess(ScriptedCodeCreater *creater, const QString &answer)
        : creater(creater), answer(answer)
    { }

    void start(const QString &phone) override
    {
        creater->phones.append(phone);
        if (creater->onStart)
            creater->onStart();
        QTimer::singleShot(0, this, &ScriptedCodeProcess::act);
    }

private:
    void act()
    {
        // A receiver of the signal may delete this process, so the owner is copied to a local and
        // a guarded pointer tells afterwards whether that happened; no member is read after the
        // emit.
        ScriptedCodeCreater *owner = creater;
        QPointer<QObject> self(this);
        if (answer == Cancel)
            emit signaler->canceled();
        else
            emit signaler->finished(QString(answer).replace(ServerCode, owner->serverCode()));
        if (self.isNull())
            ++owner->deletedInsideSignal;
    }

    ScriptedCodeCreater *creater;
    QString answer;
};

IVerificationCodeInputProcess *ScriptedCodeCreater::create()
{
    // An empty answer list yields a Cancel entry, so a test that gets more entries than it
    // scripted ends with a cancellation instead of waiting for an answer.
    auto *process = new ScriptedCodeProcess(this, answers.isEmpty() ? Cancel : answers.takeFirst());
    processes.append(process);
    return process;
}

// A code entry factory that has no entry to give.
class NoCodeCreater : public IVerificationCodeInputProcessCreater
{
public:
    // Returning null lets noCodeEntryAvailable check that a factory with no entry ends the request
    // the same way as no factory at all.
    IVerificationCodeInputProcess *create() override { return nullptr; }
};

// Turns each recorded request into "METHOD target", e.g. "POST /api/v2/otp", so a whole exchange
// compares as one list.
QStringList methodsAndTargets(const QList<QJsonObject> &entries)
{
    QStringList lines;
    for (const QJsonObject &entry : entries)
        lines.append(entry.value("method").toString() + ' ' + entry.value("target").toString());
    return lines;
}

} // namespace

class TestOneTimeCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void signInWithCode();
    void signInCanceled();
    void wrongThenRightCode();
    void enteredCodeChecked_data();
    void enteredCodeChecked();
    void codeRequestRefused_data();
    void codeRequestRefused();
    void noCodeEntryAvailable_data();
    void noCodeEntryAvailable();
    void refusedRequestResent_data();
    void refusedRequestResent();
    void keyUploadAsksForCodeFirst();
    void echoedCodeStaysOutOfTheLog_data();
    void echoedCodeStaysOutOfTheLog();
    void codeBehindALookalikeItem();
    void logCarriesNoSecret();

private:
    std::unique_ptr<Rest::KorvaneDealerAPI> codeApi(const QString &login);
    std::unique_ptr<Rest::ApiReply<Rest::Session>> signIn(
        Rest::KorvaneDealerAPI &api, const QString &login, const QString &password);
    bool processesReleased() const;

    // One server for the whole run, started in initTestCase; tests change it only through faults,
    // which init clears.
    DealerServer server;
    QTemporaryDir files;
    ScriptedCodeCreater creater;
    // Never cleared: logCarriesNoSecret reads every line the run's APIs wrote here.
    QStringList logLines;
    QStringList secrets;
};

void TestOneTimeCode::initTestCase()
{
    // The default SSL configuration is set to trust the server's certificate, so every API made
    // afterwards reaches it.
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
    // The passwords count as secrets from the start; codes and session keys are added as the tests
    // see them.
    secrets << QStringLiteral("demo-sms") << QStringLiteral("demo-oper1");
}

void TestOneTimeCode::init()
{
    // The creater's serverCode is left as it is: codeApi and the tests that bypass it replace it
    // before use.
    server.clearFaults();
    creater.answers.clear();
    creater.phones.clear();
    creater.processes.clear();
    creater.deletedInsideSignal = 0;
    creater.onStart = nullptr;
}

std::unique_ptr<Rest::KorvaneDealerAPI> TestOneTimeCode::codeApi(const QString &login)
{
    // The API signs with the operator key and writes its log into logLines.
    auto api = newApi(server, &logLines, DealerServer::operatorKeyPath());
    api->setVerificationCodeInputProcessCreater(&creater);
    // The login is captured by value, so the lambda still looks up the right operator's last code
    // after codeApi returns; each code it hands out is recorded as a secret.
    creater.serverCode = [this, login] {
        const QString code = server.lastCode(login);
        secrets.append(code);
        return code;
    };
    return api;
}

std::unique_ptr<Rest::ApiReply<Rest::Session>> TestOneTimeCode::signIn(
    Rest::KorvaneDealerAPI &api, const QString &login, const QString &password)
{
    // waitForReply may give null, in which case no session key is recorded and the caller's
    // QVERIFY fails.
    auto reply = waitForReply(api.getSession(DealerServer::NorthIden, login, password));
    if (reply)
        secrets.append(reply->value.sessionKey);
    return reply;
}

bool TestOneTimeCode::processesReleased() const
{
    // An empty list counts as released; callers poll this with QTRY_VERIFY because the API may
    // delete its entries later through the event loop.
    for (const QPointer<QObject> &process : creater.processes) {
        if (!process.isNull())
            return false;
    }
    return true;
}

void TestOneTimeCode::signInWithCode()
{
    creater.answers = QStringList { ServerCode };
    const auto api = codeApi("smsoper");
    const int mark = server.requestMark();
    const auto reply = signIn(*api, "smsoper", "demo-sms");
    QVERIFY(reply);
    QCOMPARE(reply->error.type, Rest::Error::NoError);
    QVERIFY(!reply->value.sessionKey.isEmpty());
    QCOMPARE(creater.phones, QStringList { "+7 900 111-22-44" });

    const QList<QJsonObject> entries = server.requestsSince(mark);
    // The first sign-in is refused for want of a code, the code is requested, then the sign-in
    // goes out again.
    QCOMPARE(methodsAndTargets(entries),
        (QStringList { "POST /api/v2/session", "POST /api/v2/otp", "POST /api/v2/session" }));
    // The first sign-in carries no Authorization header, and the code request carries only the
    // scheme with an empty session key, as no session exists yet.
    QVERIFY(loggedHeader(entries.at(0), "Authorization").isNull());
    QCOMPARE(loggedHeader(entries.at(1), "Authorization"), QStringLiteral("Korvane "));
    // The resent sign-in adds the code item, which the server's log masks as ***.
    QCOMPARE(loggedHeader(entries.at(2), "Authorization"), QStringLiteral("Korvane , otp=***"));
    // Equal body digests show the resent sign-in's body is the first one unchanged.
    QCOMPARE(entries.at(2).value("bodyDigest"), entries.at(0).value("bodyDigest"));
    QCOMPARE(loggedHeader(entries.at(2), "Content-Type"), QStringLiteral("application/json"));
    QCOMPARE(entries.at(2).value("otp").toString(), QStringLiteral("valid"));
    QTRY_VERIFY(processesReleased());
    // The API did not destroy the entry while it was still emitting its answer.
    QCOMPARE(creater.deletedInsideSignal, 0);
}

void TestOneTimeCode::signInCanceled()
{
    creater.answers = QStringList { Cancel };
    const auto api = codeApi("smsoper");
    const int mark = server.requestMark();
    const auto reply = signIn(*api, "smsoper", "demo-sms");
    QVERIFY(reply);
    // A cancellation is a client-side outcome: no server error type, no HTTP status, no server
    // code, and no session.
    QCOMPARE(reply->error.type, Rest::Error::CancelError);
    QCOMPARE(reply->error.serverError.type, Rest::ServerError::NoError);
    QCOMPARE(reply->error.serverError.httpStatus, 0);
    QVERIFY(reply->error.serverError.code.isEmpty());
    QVERIFY(reply->value.sessionKey.isEmpty());
    // After the cancel no second sign-in goes out.
    QCOMPARE(methodsAndTargets(server.requestsSince(mark)),
        (QStringList { "POST /api/v2/session", "POST /api/v2/otp" }));
    QTRY_VERIFY(processesReleased());
    QCOMPARE(creater.deletedInsideSignal, 0);
}

void TestOneTimeCode::wrongThenRightCode()
{
    creater.answers = QStringList { "A1B2C3", ServerCode };
    const auto api = codeApi("smsoper");
    const int mark = server.requestMark();
    auto *pending = api->getSession(DealerServer::NorthIden, "smsoper", "demo-sms");
    QSignalSpy emissions(pending->signaler, &Rest::ReplySignaler::signal);
    const auto reply = waitForReply(pending);
    QVERIFY(reply);
    QCOMPARE(reply->error.type, Rest::Error::NoError);
    secrets.append(reply->value.sessionKey);
    // A wrong code makes the server refuse the sign-in again; the API then requests a fresh code
    // and starts a second entry.
    QCOMPARE(creater.phones.size(), 2);

    const QList<QJsonObject> entries = server.requestsSince(mark);
    QCOMPARE(methodsAndTargets(entries),
        (QStringList { "POST /api/v2/session", "POST /api/v2/otp", "POST /api/v2/session",
            "POST /api/v2/otp", "POST /api/v2/session" }));
    QCOMPARE(entries.at(2).value("otp").toString(), QStringLiteral("wrong"));
    QCOMPARE(entries.at(4).value("otp").toString(), QStringLiteral("valid"));
    QTRY_VERIFY(processesReleased());
    // Although the sign-in went out three times, the pending reply signals exactly once.
    QCOMPARE(emissions.count(), 1);
}

void TestOneTimeCode::enteredCodeChecked_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<Rest::Error::Type>("type");
    // Number of sign-in requests the server receives; a code the client refuses is never sent, so
    // it adds no sign-in.
    QTest::addColumn<int>("signInsSent");

    // Blanks around the code are trimmed, and the code is accepted with one resent sign-in.
    QTest::newRow("blanks trimmed")
        << QStringList { " \t" + ServerCode + " \n" } << Rest::Error::NoError << 2;
    // A code holding CR LF is refused by the client, so the next answer, Cancel, ends the sign-in
    // after only the first request.
    QTest::newRow("header injection refused") << QStringList { ServerCode + "\r\nX-Injected: 1",
        Cancel } << Rest::Error::CancelError << 1;
    QTest::newRow("punctuation refused")
        << QStringList { "12-34", Cancel } << Rest::Error::CancelError << 1;
    // A blank answer is refused, then the second entry gives the real code, so the sign-in
    // succeeds with two requests in all.
    QTest::newRow("empty refused") << QStringList { "  ", ServerCode } << Rest::Error::NoError << 2;
}

void TestOneTimeCode::enteredCodeChecked()
{
    QFETCH(QStringList, answers);
    QFETCH(Rest::Error::Type, type);
    QFETCH(int, signInsSent);

    creater.answers = answers;
    const auto api = codeApi("smsoper");
    const int mark = server.requestMark();
    const auto reply = signIn(*api, "smsoper", "demo-sms");
    QVERIFY(reply);
    QCOMPARE(reply->error.type, type);
    // One entry per answer: each refused code starts a new entry and no scripted answer is left
    // over.
    QCOMPARE(creater.processes.size(), answers.size());
    const QStringList sent = methodsAndTargets(server.requestsSince(mark));
    QCOMPARE(sent.count("POST /api/v2/session"), signInsSent);
    // A refused entry asks again without requesting a new code, so the code request goes out once
    // per row.
    QCOMPARE(sent.count("POST /api/v2/otp"), 1);
    QTRY_VERIFY(processesReleased());
}

void TestOneTimeCode::codeRequestRefused_data()
{
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<Rest::Error::Type>("type");
    QTest::addColumn<Rest::ServerError::Type>("serverType");

    // The code request itself answered with a demand for verification ends as UserUnverified.
    QTest::newRow("answered with Verification")
        << QJsonObject { { "type", "verification" } } << Rest::Error::ServerError
        << Rest::ServerError::UserUnverified;
    QTest::newRow("server error") << QJsonObject { { "type", "error" }, { "code", "Internal" } }
                                  << Rest::Error::ServerError << Rest::ServerError::UnknowError;
    // A 200 answer with cut JSON ends as a parse error with no server error.
    QTest::newRow("broken answer")
        << QJsonObject { { "type", "body" }, { "status", 200 }, { "body", "{\"Phone\":" } }
        << Rest::Error::ParseError << Rest::ServerError::NoError;
}

void TestOneTimeCode::codeRequestRefused()
{
    QFETCH(QJsonObject, action);
    QFETCH(Rest::Error::Type, type);
    QFETCH(Rest::ServerError::Type, serverType);

    server.addFault({ { "method", "POST" }, { "path", "otp" }, { "action", action } });
    creater.answers = QStringList { ServerCode };
    const auto api = codeApi("smsoper");
    const int mark = server.requestMark();
    const auto reply = signIn(*api, "smsoper", "demo-sms");
    QVERIFY(reply);
    QCOMPARE(reply->error.type, type);
    QCOMPARE(reply->error.serverError.type, serverType);
    // A failed code request starts no code entry.
    QVERIFY(creater.processes.isEmpty());
    QCOMPARE(methodsAndTargets(server.requestsSince(mark)),
        (QStringList { "POST /api/v2/session", "POST /api/v2/otp" }));
}

void TestOneTimeCode::noCodeEntryAvailable_data()
{
    QTest::addColumn<bool>("withFactory");
    QTest::newRow("no factory") << false;
    QTest::newRow("factory without an entry") << true;
}

void TestOneTimeCode::noCodeEntryAvailable()
{
    QFETCH(bool, withFactory);
    NoCodeCreater noEntry;
    const auto api = codeApi("smsoper");
    // The creater from codeApi is replaced, by null or by a factory that creates nothing; both
    // must end as a cancellation.
    api->setVerificationCodeInputProcessCreater(withFactory ? &noEntry : nullptr);
    const auto reply = signIn(*api, "smsoper", "demo-sms");
    QVERIFY(reply);
    QCOMPARE(reply->error.type, Rest::Error::CancelError);
}

void TestOneTimeCode::refusedRequestResent_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");

    // One read with query parameters and one write with a body, so resending is checked for both.
    QTest::newRow("GET with query") << "getPoints"
                                    << "points";
    QTest::newRow("PUT with body") << "changePoint"
                                   << "points/*";
}

void TestOneTimeCode::refusedRequestResent()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);

    const auto api = codeApi("oper1");
    const auto session = signIn(*api, "oper1", "demo-oper1");
    QVERIFY(session);
    QCOMPARE(session->error.type, Rest::Error::NoError);
    // The verification fault is added after the sign-in, so only the operation under test is
    // refused.
    server.addFault({ { "path", path }, { "action", QJsonObject { { "type", "verification" } } } });
    creater.answers = QStringList { ServerCode };
    const int mark = server.requestMark();
    QString title;
    if (operation == "getPoints") {
        const auto reply
            = waitForReply(api->getPoints(session->value, 0, 25, true, QStringLiteral("Офис")));
        QVERIFY(reply);
        QCOMPARE(reply->error.type, Rest::Error::NoError);
        title = reply->value.values.first().title;
    } else {
        const auto reply = waitForReply(
            api->changePoint(session->value, 14, QStringLiteral("Киоск у метро"), true));
        QVERIFY(reply);
        QCOMPARE(reply->error.type, Rest::Error::NoError);
        title = reply->value.title;
    }
    QVERIFY(!title.isEmpty());

    const QList<QJsonObject> entries = server.requestsSince(mark);
    // The refused request, the code request and the resent request, in that order.
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(1).value("target").toString(), QStringLiteral("/api/v2/otp"));
    // With a session, the code request's header carries the session key, masked by the server's
    // log.
    QCOMPARE(loggedHeader(entries.at(1), "Authorization"), QStringLiteral("Korvane ***"));
    const QJsonObject &first = entries.at(0);
    const QJsonObject &resent = entries.at(2);
    QCOMPARE(resent.value("method"), first.value("method"));
    QCOMPARE(resent.value("target"), first.value("target"));
    // The resent request has the same method, target, body and content type as the refused one,
    // with the code added to its header.
    QCOMPARE(resent.value("bodyDigest"), first.value("bodyDigest"));
    QCOMPARE(loggedHeader(resent, "Content-Type"), loggedHeader(first, "Content-Type"));
    QCOMPARE(loggedHeader(resent, "Authorization"), QStringLiteral("Korvane ***, otp=***"));
    QTRY_VERIFY(processesReleased());
}

void TestOneTimeCode::keyUploadAsksForCodeFirst()
{
    const QString privatePath = files.filePath("renewed.private.pem");
    const QString blobPath = files.filePath("renewed.public.key");
    // openssl makes a 1024-bit RSA key and writes its public half in the MSBLOB form the upload
    // takes.
    QCOMPARE(QProcess::execute("openssl", { "genrsa", "-out", privatePath, "1024" }), 0);
    QCOMPARE(QProcess::execute("openssl",
                 { "rsa", "-in", privatePath, "-pubout", "-outform", "MSBLOB", "-out", blobPath }),
        0);
    QFile blobFile(blobPath);
    QVERIFY(blobFile.open(QIODevice::ReadOnly));
    const QByteArray blob = blobFile.readAll();
    // A 1024-bit key in that form is a 20-byte header and a 128-byte modulus, 148 bytes.
    QCOMPARE(blob.size(), 148);

    const auto api = codeApi("oper1");
    const auto session = signIn(*api, "oper1", "demo-oper1");
    QVERIFY(session);
    creater.answers = QStringList { ServerCode };
    const int mark = server.requestMark();
    QStringList sentBeforeCode;
    // The snapshot taken when the entry starts shows that the upload asks for the code before the
    // key goes out, not after a refusal.
    creater.onStart = [&] { sentBeforeCode = methodsAndTargets(server.requestsSince(mark)); };
    const auto reply = waitForReply(api->changePublicKey(session->value, blob));
    QVERIFY(reply);
    QCOMPARE(reply->error.type, Rest::Error::NoError);
    QCOMPARE(sentBeforeCode, QStringList { "POST /api/v2/otp" });

    const QList<QJsonObject> entries = server.requestsSince(mark);
    QCOMPARE(methodsAndTargets(entries),
        (QStringList { "POST /api/v2/otp", "PUT /api/v2/Me/PublicKey" }));
    const QJsonObject &upload = entries.at(1);
    QCOMPARE(loggedHeader(upload, "Authorization"), QStringLiteral("Korvane ***, otp=***"));
    // The key goes out as raw bytes with no Content-Type; the server logs the body as base64.
    QVERIFY(loggedHeader(upload, "Content-Type").isNull());
    QCOMPARE(upload.value("bodyBase64").toString().toLatin1(), blob.toBase64());
    QTRY_VERIFY(processesReleased());

    // Signing with the uploaded key's private half now passes the server's check, showing the
    // server took the new key.
    api->setKeyPath(privatePath);
    const int signedMark = server.requestMark();
    const auto dealer = waitForReply(api->getDealerInfo(session->value));
    QVERIFY(dealer);
    QCOMPARE(dealer->error.type, Rest::Error::NoError);
    QCOMPARE(server.requestsSince(signedMark).first().value("signature").toString(),
        QStringLiteral("ok"));
}

void TestOneTimeCode::echoedCodeStaysOutOfTheLog_data()
{
    QTest::addColumn<QString>("echo");
    QTest::addColumn<bool>("signIn");

    // The server repeats the sign-in sent with the code as it came.
    QTest::newRow("sign-in repeated as it came") << "echo" << true;
    QTest::newRow("sign-in's password and code in every encoding") << "echoforms" << true;
    QTest::newRow("dealer data request's code in every encoding") << "echoforms" << false;
    QTest::newRow("sign-in refused with the code as its code") << CodeAsCode << true;
    QTest::newRow("dealer data request refused with the code as its code") << CodeAsCode << false;
}

// The server repeats the request sent with the code, its Authorization header included, in its
// refusal, or gives the code as its error code: the log tells only the kind of the error, the
// status and whether the server's code is one the client knows, so neither the code nor the
// password reaches it in any form.
void TestOneTimeCode::echoedCodeStaysOutOfTheLog()
{
    QFETCH(QString, echo);
    QFETCH(bool, signIn);

    // The sign-in rows use the operator who needs a code to sign in; the other rows use the key
    // operator, whose dealer data request is refused for want of a code.
    const QString login = signIn ? QStringLiteral("smsoper") : QStringLiteral("oper1");
    const QString password = signIn ? QStringLiteral("demo-sms") : QStringLiteral("demo-oper1");
    const QString path = signIn ? QStringLiteral("session") : QStringLiteral("me");
    creater.answers = QStringList { ServerCode };
    QStringList lines;
    auto api = newApi(server, &lines, DealerServer::operatorKeyPath());
    api->setVerificationCodeInputProcessCreater(&creater);
    QString code;
    // code is captured by reference so the test can check it afterwards; in the code-as-code rows
    // the refusal carrying the code is set up only once the code exists.
    creater.serverCode = [this, &code, login, echo, path] {
        code = server.lastCode(login);
        if (echo == CodeAsCode)
            server.addFault({ { "path", path },
                { "action",
                    QJsonObject { { "type", "error" }, { "status", 400 }, { "code", code },
                        { "message", "Cannot take this code" } } } });
        return code;
    };
    const QJsonObject echoAction { { "type", echo } };
    Rest::Error error;
    if (signIn) {
        if (echo != CodeAsCode)
            server.addFault({ { "path", path }, { "after", 1 }, { "action", echoAction } });
        const auto reply = waitForReply(api->getSession(DealerServer::NorthIden, login, password));
        QVERIFY(reply);
        error = reply->error;
    } else {
        // The operator's own key again, whatever key an earlier upload left.
        server.control("POST", QStringLiteral("/reset"));
        // this->signIn is the helper, named in full because the local bool signIn hides it.
        const auto session = this->signIn(*api, login, password);
        QVERIFY(session && session->error.type == Rest::Error::NoError);
        // The dealer data request is first refused for want of a code, so the API asks for one and
        // sends it again.
        server.addFault(
            { { "path", path }, { "action", QJsonObject { { "type", "verification" } } } });
        if (echo != CodeAsCode)
            server.addFault({ { "path", path }, { "action", echoAction } });
        const auto reply = waitForReply(api->getDealerInfo(session->value));
        QVERIFY(reply);
        error = reply->error;
    }
    QCOMPARE(error.type, Rest::Error::ServerError);
    QVERIFY2(error.serverError.message.startsWith("Cannot"), qPrintable(lines.join("\n")));
    QVERIFY(!code.isEmpty());
    // No log line holds the code or the password in any form allEchoedForms produces.
    QCOMPARE(linesWithSecrets(lines, allEchoedForms({ code, password })), QStringList());
    // Whatever the refusal held, the last line reports only the error's kind, the status and that
    // the server's code is not one the client knows.
    QCOMPARE(lines.last(),
        QStringLiteral("ServerError; Server error: BadRequest; Description: HTTP status 400, "
                       "an unknown code"));
    QTRY_VERIFY(processesReleased());
}

// A session key may hold an item of its own that looks like an empty code, ahead of the real
// one: a request sent again with the code is known to carry it all the same, so the server's echo
// of it tells the log only the error's kind, the status and the code's kind.
void TestOneTimeCode::codeBehindALookalikeItem()
{
    // The key ends with an otp item of its own, so the resent request's header carries an empty
    // otp item ahead of the real one.
    const QString key = QStringLiteral("k1, otp=");
    const QString code = QStringLiteral("731904");
    const QString phone = QStringLiteral("+7 900 000-00-00");
    creater.answers = QStringList { ServerCode };
    // A fixed code, so the test can look for it without asking the server.
    creater.serverCode = [code] { return code; };
    QStringList lines;
    auto api = newApi(server, &lines, DealerServer::operatorKeyPath());
    api->setVerificationCodeInputProcessCreater(&creater);
    server.addFault({ { "path", "session" },
        { "action", QJsonObject { { "type", "sessionkey" }, { "key", key } } } });
    const auto session
        = waitForReply(api->getSession(DealerServer::NorthIden, "oper1", "demo-oper1"));
    QVERIFY(session);
    QCOMPARE(session->value.sessionKey, key);
    // The server's own parts of the exchange answered in its place: its session and code
    // checks would refuse the lookalike item.
    server.addFault({ { "path", "me" },
        { "action", QJsonObject { { "type", "error" }, { "code", "Verification" } } } });
    server.addFault({ { "path", "otp" },
        { "action",
            QJsonObject { { "type", "body" }, { "body", R"({"Phone":"+7 900 000-00-00"})" } } } });
    server.addFault({ { "path", "me" }, { "action", QJsonObject { { "type", "echo" } } } });
    const auto reply = waitForReply(api->getDealerInfo(session->value));
    QVERIFY(reply);

    QCOMPARE(creater.phones, QStringList { phone });
    QCOMPARE(reply->error.type, Rest::Error::ServerError);
    // The echoed message does hold the real code behind the lookalike, so the echo reached the
    // client while the log kept it out.
    QVERIFY2(reply->error.serverError.message.contains(", otp=" + code),
        qPrintable(reply->error.serverError.message));
    QCOMPARE(linesWithSecrets(lines, allEchoedForms({ code })), QStringList());
    QCOMPARE(lines.last(),
        QStringLiteral("ServerError; Server error: BadRequest; Description: HTTP status 400, "
                       "an unknown code"));
    QTRY_VERIFY(processesReleased());
}

// Runs last, over the lines every codeApi API wrote during the run.
void TestOneTimeCode::logCarriesNoSecret()
{
    // The minimum sizes keep this check from passing on an empty log or an empty list of secrets.
    QVERIFY(logLines.size() > 30);
    // An empty secret would match every line, so it is dropped.
    secrets.removeAll(QString());
    QVERIFY(secrets.size() > 8);
    // The markers "otp=" and "signature=" must not show in the log either.
    QCOMPARE(
        linesWithSecrets(logLines, secrets + QStringList { "otp=", "signature=" }), QStringList());
}

QTEST_GUILESS_MAIN(TestOneTimeCode)
#include "testonetimecode.moc"
