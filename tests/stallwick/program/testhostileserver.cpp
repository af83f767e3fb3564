// The whole program in this process, started as its entry point starts it,
// against a dealer server that answers as a hostile or broken one would: deep,
// huge, dripping, or repeating the request. Each run ends in bounded time with
// a clear error or goes on as it should, and no password typed reaches the log
// in any form the server repeats it in; the operator reads the server's
// message as it came.

#include "programdriver.h"
#include "programscript.h"

#include "client/servertext.h"

#include "secretforms.h"

#include <QJsonObject>
#include <QTextDocument>
#include <QtTest>

using namespace ProgramDriver;

namespace {

const char keyPassword[] = "demo-oper1";
// A password with the characters that a server escapes when it writes it back.
const QString trickyPassword = QStringLiteral("Pa\"ss\\w\u00f6rd/+<1>");
const QString networkError
    = QStringLiteral("Network error\nCheck internet connection or proxy settings");
// Long enough to find a hang, far beyond the longest step (the 60 s time-out).
constexpr int StepTime = 120000;

enum class Outcome { SignInWindow, UpdateError };

QJsonObject fault(const char *listener, const char *path, const QJsonObject &action)
{
    return QJsonObject { { QStringLiteral("listener"), QLatin1String(listener) },
        { QStringLiteral("path"), QLatin1String(path) }, { QStringLiteral("times"), 0 },
        { QStringLiteral("action"), action } };
}

// An answer with size bytes of fill in place of "{filler}" in body.
QJsonObject huge(const char *listener, const char *path, int status, qint64 size, const char *body,
    const char *fill = "x")
{
    return fault(listener, path,
        QJsonObject { { QStringLiteral("type"), QStringLiteral("huge") },
            { QStringLiteral("status"), status }, { QStringLiteral("size"), size },
            { QStringLiteral("body"), QLatin1String(body) },
            { QStringLiteral("fill"), QLatin1String(fill) } });
}

// The sign-in window of the remembered key operator, editable.
bool editableSignInOfOper1()
{
    return editableSignIn(QStringLiteral("oper1"));
}

// What the operator reads in a dialog of rich text.
QString plainText(NewDialogWidget *dialog)
{
    if (dialog->textFormat() != Qt::RichText)
        return dialog->text();
    QTextDocument document;
    document.setHtml(dialog->text());
    return document.toPlainText();
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestHostileServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hostileUpdateServer_data();
    void hostileUpdateServer();
    void hostileSignIn_data();
    void hostileSignIn();

private:
    TestHome home;
    DealerServer server;
    QStringList passwords;
};

void TestHostileServer::initTestCase()
{
    Startup::prepareApplication();
    QVERIFY2(server.start(), qPrintable(server.errorText()));
}

void TestHostileServer::init()
{
    QVERIFY(home.emptyHome());
    QVERIFY(QDir(home.configPath()).removeRecursively());
    server.control("POST", QStringLiteral("/reset"));
    pointAt(server);
    QVERIFY(rememberKeyOperator(home.homePath()));
    passwords.clear();
}

// After every run: no password typed in the log, in any form a server may
// give it back in, and every log file the owner's alone.
void TestHostileServer::cleanup()
{
    const QStringList files = logFiles();
    QVERIFY(!files.isEmpty());
    QByteArray logs;
    for (const QString &file : files) {
        QVERIFY2(modeOf(file) == ownerOnly(), qPrintable(file));
        logs += readFileBytes(file);
    }
    QCOMPARE(logs.contains("INFO  Client - POST "), !passwords.isEmpty());
    for (const QString &form : allEchoedForms(passwords))
        QVERIFY2(!logs.contains(form.toUtf8()), qPrintable(form));
}

void TestHostileServer::hostileUpdateServer_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("screenshot");

    QTest::newRow("versions file 30,000 elements deep") << fault("update", "versions.xml",
        QJsonObject { { QStringLiteral("type"), QStringLiteral("deep") },
            { QStringLiteral("depth"), 30000 } }) << Outcome::SignInWindow
                                                        << QString();
    QTest::newRow("versions file with an attribute of 64 MB")
        << huge("update", "versions.xml", 200, 64 * 1024 * 1024,
               "<versions><program version=\"3.16\" note=\"{filler}\"/></versions>")
        << Outcome::UpdateError << QStringLiteral("hostile_update_toolarge.png");
}

// The program either comes to its sign-in window (closing it ends the
// program normally) or shows the update check's error, whose Close ends it
// with a failure.
void TestHostileServer::hostileUpdateServer()
{
    QFETCH(QJsonObject, fault);
    QFETCH(Outcome, outcome);
    QFETCH(QString, screenshot);

    server.addFault(fault);
    QString text;
    ProgramScript script;
    if (outcome == Outcome::SignInWindow) {
        script.waitFor(QStringLiteral("the sign-in window"), editableSignInOfOper1,
            [] { emit loginWindow()->closeClicked(); });
    } else {
        script.waitFor(
            QStringLiteral("the update check's error"),
            [] { return dialogTitled(QStringLiteral("Check version")) != nullptr; },
            [&text, screenshot] {
                NewDialogWidget *dialog = dialogTitled(QStringLiteral("Check version"));
                text = plainText(dialog);
                saveScreenshot(dialog, screenshot);
                QTest::mouseClick(
                    dialog->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
            });
    }
    const int code = script.run(StepTime);
    QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
    if (outcome == Outcome::SignInWindow) {
        QCOMPARE(code, 0);
    } else {
        QCOMPARE(code, EXIT_FAILURE);
        QCOMPARE(text, QStringLiteral("Error check version\nError file content"));
    }
}

void TestHostileServer::hostileSignIn_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("screenshot");

    const QString ellipsis(QChar(0x2026));
    QTest::newRow("password repeated in the refusal")
        << fault("dealer", "session",
               QJsonObject { { QStringLiteral("type"), QStringLiteral("echo") } })
        << trickyPassword << QStringLiteral("Cannot process POST /api/v2/session\n")
        << QStringLiteral("hostile_signin_echo.png");
    QTest::newRow("password in every encoding in the refusal")
        << fault("dealer", "session",
               QJsonObject { { QStringLiteral("type"), QStringLiteral("echoforms") } })
        << trickyPassword << QStringLiteral("Cannot accept html Pa&quot;ss")
        << QStringLiteral("hostile_signin_echoforms.png");
    QTest::newRow("server message of 1 MB")
        << huge("dealer", "session", 400, 1000000,
               "{\"Error\":{\"Code\":\"X\",\"Message\":\"{filler}\"}}", "Refused. ")
        << QString::fromLatin1(keyPassword)
        << QStringLiteral("Refused. ").repeated(111) + QStringLiteral("R") + ellipsis
        << QStringLiteral("hostile_signin_longmessage.png");
    QTest::newRow("server message of 20 MB") << huge(
        "dealer", "session", 400, 20000000, "{\"Error\":{\"Code\":\"X\",\"Message\":\"{filler}\"}}")
                                             << QString::fromLatin1(keyPassword) << networkError
                                             << QString();
    QTest::newRow("session key of 200 MB") << huge("dealer", "session", 200, 200000000,
        "{\"Create\":\"2024-01-01T00:00:00\",\"Expire\":\"2030-01-01T00:00:00\","
        "\"SessionKey\":\"{filler}\"}") << QString::fromLatin1(keyPassword)
                                           << networkError << QString();
    QTest::newRow("answer dripping a byte a second") << fault("dealer", "session",
        QJsonObject { { QStringLiteral("type"), QStringLiteral("drip") },
            { QStringLiteral("seconds"), 1 } }) << QString::fromLatin1(keyPassword)
                                                     << networkError << QString();
    // Begun at once and never quiet for long, yet not complete when the time is up.
    QTest::newRow("answer body dripped over 90 s") << fault("dealer", "session",
        QJsonObject { { QStringLiteral("type"), QStringLiteral("bodydrip") },
            { QStringLiteral("seconds"), 90 } }) << QString::fromLatin1(keyPassword)
                                                     << networkError << QString();
}

// The sign-in ends with the error dialog, and the sign-in window is there to
// try again; closing it ends the program normally.
void TestHostileServer::hostileSignIn()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QString, password);
    QFETCH(QString, text);
    QFETCH(QString, screenshot);

    server.addFault(fault);
    passwords << password;
    DialogAnswerer failure(QStringLiteral("Authentication error"), screenshot);
    ProgramScript script;
    script.waitFor(QStringLiteral("the sign-in window"), editableSignInOfOper1,
        [password] { signIn(loginWindow(), password); });
    script.waitFor(
        QStringLiteral("the sign-in window after the error"),
        [&failure] { return failure.answered == 1 && editableSignInOfOper1(); },
        [] { emit loginWindow()->closeClicked(); });
    const int code = script.run(StepTime);
    QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
    QCOMPARE(code, 0);
    QVERIFY2(failure.text.startsWith(text), qPrintable(failure.text.left(300)));
    QVERIFY(failure.text.size() <= ServerText::ReadableLength + 1);
}

QTEST_MAIN(TestHostileServer)
#include "testhostileserver.moc"
