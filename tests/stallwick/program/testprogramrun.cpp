// The whole program in this process, started as its entry point starts it,
// against the local dealer server: update check, sign-in, main window, the
// end of a session and back, and what its log keeps.

#include "programdriver.h"
#include "programscript.h"

#include "stallwick/core/session/newmainwindow.h"

#include "acos3card.h"
#include "fakebackend.h"
#include "stallwick/smartcard/newsmartcardwindow.h"

#include "panelry/lineeditinputfieldview.h"
#include "panelry/paginatorwidget.h"

#include <QCloseEvent>
#include <QJsonObject>
#include <QScreen>
#include <QSslConfiguration>
#include <QThread>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

using namespace ProgramDriver;

namespace {

const char keyPassword[] = "demo-oper1";
const char smsPassword[] = "demo-sms";
const char proxyPassword[] = "proxy-pass-7Qx";

NewMainWindow *mainWindow()
{
    return FrameDriver::visibleTopLevel<NewMainWindow>();
}

PaginatorWidget *paginatorOf(NewMainWindow *window)
{
    return window->findChild<PaginatorWidget *>();
}

// The main window over its screen's available area (also where no window
// manager maximizes it) with its first page shown.
bool mainWindowAtFirstPage()
{
    NewMainWindow *window = mainWindow();
    return window && window->frameGeometry().contains(window->screen()->availableGeometry())
        && window->isEnabled() && paginatorOf(window)
        && paginatorOf(window)->count() > 0;
}

// Closes the window as the window system does when its close button is pressed.
void closeByWindowSystem(QWidget *window)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}

bool editableSignIn(const QString &login)
{
    NewLoginWindow *window = loginWindow();
    return window && !window->isWaitStateEnabled() && window->login() == login;
}

// The sign-in window back after a session end, with no message dialog left
// behind, shown or hidden.
bool signInAfterSessionEnd()
{
    return editableSignIn(QStringLiteral("oper1")) && FrameDriver::countTopLevels<NewDialogWidget>() == 0
        && !mainWindow();
}

QJsonObject pageFault(const QJsonObject &action)
{
    return QJsonObject { { QStringLiteral("method"), QStringLiteral("GET") },
        { QStringLiteral("path"), QStringLiteral("points") },
        { QStringLiteral("action"), action } };
}

// A card reader whose card answers slowly: a card sequence lets events run at
// each of its steps. At the first command it runs duringSequence; from then
// on each command takes long while stillWaiting holds, so that the network
// can answer within the sequence even on a busy machine.
class SlowCardBackend : public ESDK2::FakeBackend
{
public:
    quint32 transmit(Handle handle, const QByteArray &command, QByteArray &response) override
    {
        if (++commands == 1 && duringSequence)
            duringSequence();
        else if (stillWaiting && stillWaiting())
            QThread::msleep(300);
        return FakeBackend::transmit(handle, command, response);
    }

    std::function<void()> duringSequence;
    std::function<bool()> stillWaiting;
    int commands = 0;
};

} // namespace

class TestProgramRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyOperatorThroughSessionEnd();
    void smsOperatorWithTheServersCode();
    void untrustedServerIsAnErrorNotAHang();
    void sessionEndWhileASessionDialogWaits();
    void sessionEndDuringACardSequence();

private:
    TestHome home;
    DealerServer server;
    QStringList codes;
    // The TLS configuration before any run added the server's CA to it.
    QSslConfiguration systemTrust;
};

void TestProgramRun::initTestCase()
{
    Startup::prepareApplication();
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    systemTrust = QSslConfiguration::defaultConfiguration();
}

void TestProgramRun::init()
{
    QVERIFY(home.emptyHome());
    QVERIFY(QDir(home.configPath()).removeRecursively());
    server.control("POST", QStringLiteral("/reset"));
    pointAt(server);
    codes.clear();
    QSslConfiguration::setDefaultConfiguration(systemTrust);
    // A proxy that is not used, with a password that must stay out of the log.
    QScopedPointer<QSettings> store(newStore());
    ProxySettings proxy;
    proxy.host = QStringLiteral("proxy.example");
    proxy.port = 3128;
    proxy.user = QStringLiteral("proxyuser");
    proxy.password = QString::fromLatin1(proxyPassword);
    Settings(store.data(), nullptr).setProxy(proxy);
}

// After every run: no password, code, proxy password, key material or
// signature in the log.
void TestProgramRun::cleanup()
{
    QByteArray logs;
    for (const QString &file : logFiles())
        logs += readFileBytes(file);
    QVERIFY(logs.contains("INFO  Client - "));
    QStringList secrets { QString::fromLatin1(keyPassword), QString::fromLatin1(smsPassword),
        QString::fromLatin1(proxyPassword), QStringLiteral("otp="), QStringLiteral("signature=") };
    secrets += codes;
    const QByteArray key = readFileBytes(DealerServer::operatorKeyPath());
    secrets << QString::fromLatin1(key.toBase64()) << QString::fromLatin1(key.toHex())
            << QString::fromLatin1(key.mid(20, 32).toBase64());
    for (const QString &secret : qAsConst(secrets))
        QVERIFY2(!logs.contains(secret.toUtf8()), qPrintable(secret));
}

// Update check, the prefilled sign-in, the main window at its first page; the
// session expires on the server, the next page brings the "Logout" message
// and the sign-in with the same account; in again; closing the main window
// ends the program.
void TestProgramRun::keyOperatorThroughSessionEnd()
{
    rememberKeyOperator(home);
    const int mark = server.requestMark();
    QString title;
    ProgramScript script;
    DialogAnswerer logout(QStringLiteral("Logout"), QStringLiteral("logout_session.png"));
    script.waitFor(QStringLiteral("the prefilled sign-in window"),
        [] { return editableSignIn(QStringLiteral("oper1")); },
        [] {
            saveScreenshot(loginWindow(), QStringLiteral("program_signin.png"));
            signIn(loginWindow(), QString::fromLatin1(keyPassword));
        });
    script.waitFor(QStringLiteral("the main window at its first page"), mainWindowAtFirstPage,
        [&title, this] {
            title = mainWindow()->windowTitle();
            saveScreenshot(mainWindow(), QStringLiteral("program_mainwindow.png"));
            server.control("POST", QStringLiteral("/sessions/expire"), QJsonObject());
            paginatorOf(mainWindow())->clickNextPage();
        });
    script.waitFor(QStringLiteral("the sign-in window after the Logout message"),
        [&logout] { return logout.answered == 1 && editableSignIn(QStringLiteral("oper1")); },
        [] { signIn(loginWindow(), QString::fromLatin1(keyPassword)); });
    script.waitFor(QStringLiteral("the main window again"), mainWindowAtFirstPage,
        [] { closeByWindowSystem(mainWindow()); });
    QVERIFY2(script.run() == 0, qPrintable(script.failure));

    QCOMPARE(title, QStringLiteral("Stallwick 3.15 - ООО «Корвейн Север»"));
    QCOMPARE(logout.text, QStringLiteral("The session has expired"));
    const QList<QJsonObject> requests = server.requestsSince(mark);
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().value(QStringLiteral("listener")).toString(), QStringLiteral("update"));
    int firstPages = 0;
    for (const QJsonObject &request : requests) {
        const QString query = request.value(QStringLiteral("query")).toString();
        if (request.value(QStringLiteral("path")).toString().endsWith(QStringLiteral("/Points"))
            && query.endsWith(QStringLiteral("skip=0&take=25")))
            ++firstPages;
    }
    QCOMPARE(firstPages, 2);
}

void TestProgramRun::smsOperatorWithTheServersCode()
{
    ProgramScript script;
    script.waitFor(QStringLiteral("the empty sign-in window"), [] { return editableSignIn(QString()); },
        [] {
            fillSmsOperator(loginWindow(), QStringLiteral("smsoper"));
            signIn(loginWindow(), QString::fromLatin1(smsPassword));
        });
    script.waitFor(QStringLiteral("the code window"),
        [] { return FrameDriver::visibleTopLevel<VerificationCodeWindow>() != nullptr; },
        [this] {
            codes << server.lastCode(QStringLiteral("smsoper"));
            saveScreenshot(FrameDriver::visibleTopLevel<VerificationCodeWindow>(),
                QStringLiteral("program_code.png"));
            enterServerCode(server, QStringLiteral("smsoper"));
        });
    script.waitFor(QStringLiteral("the main window"), mainWindowAtFirstPage,
        [] { closeByWindowSystem(mainWindow()); });
    QVERIFY2(script.run() == 0, qPrintable(script.failure));
    QVERIFY(!codes.first().isEmpty());
}

// Without the server's CA the sign-in fails with the client's network error;
// closing the sign-in window then ends the program normally.
void TestProgramRun::untrustedServerIsAnErrorNotAHang()
{
    rememberKeyOperator(home);
    {
        QScopedPointer<QSettings> store(newStore());
        Settings(store.data(), nullptr).setCaCertificatesFile(QString());
    }
    const int mark = server.requestMark();
    DialogAnswerer failure(QStringLiteral("Authentication error"));
    ProgramScript script;
    script.waitFor(QStringLiteral("the sign-in window"), [] { return editableSignIn(QStringLiteral("oper1")); },
        [] { signIn(loginWindow(), QString::fromLatin1(keyPassword)); });
    script.waitFor(QStringLiteral("the sign-in window after the error"),
        [&failure] { return failure.answered == 1 && editableSignIn(QStringLiteral("oper1")); },
        [] { emit loginWindow()->closeClicked(); });
    QVERIFY2(script.run() == 0, qPrintable(script.failure));
    QCOMPARE(failure.text, QStringLiteral("Network error\nCheck internet connection or proxy settings"));
    // Only the update check reached the server.
    QCOMPARE(server.requestsSince(mark).size(), 1);
}

// The session shows a page load error and waits in its dialog; meanwhile the
// client reports the session's end. The session goes at once with its dialog,
// the "Logout" message and the sign-in follow.
void TestProgramRun::sessionEndWhileASessionDialogWaits()
{
    rememberKeyOperator(home);
    DialogAnswerer logout(QStringLiteral("Logout"));
    ProgramScript script;
    script.waitFor(QStringLiteral("the sign-in window"), [] { return editableSignIn(QStringLiteral("oper1")); },
        [] { signIn(loginWindow(), QString::fromLatin1(keyPassword)); });
    script.waitFor(QStringLiteral("the main window"), mainWindowAtFirstPage, [this] {
        server.addFault(pageFault(QJsonObject { { "type", "body" }, { "status", 500 }, { "body", "" } }));
        paginatorOf(mainWindow())->clickNextPage();
    });
    script.waitFor(QStringLiteral("the session's error dialog"),
        [] { return dialogTitled(QStringLiteral("Error load a point list")) != nullptr; },
        [this] {
            server.control("POST", QStringLiteral("/sessions/expire"), QJsonObject());
            paginatorOf(mainWindow())->clickNextPage();
        });
    script.waitFor(QStringLiteral("the sign-in window after the Logout message"),
        [&logout] { return logout.answered == 1 && signInAfterSessionEnd(); },
        [] { emit loginWindow()->closeClicked(); });
    QVERIFY2(script.run() == 0, qPrintable(script.failure));
    QCOMPARE(logout.text, QStringLiteral("The session has expired"));
}

// The operator reads a card; while the card sequence runs, the client reports
// the session's end. The "Logout" message comes at once, the card page is
// released once its sequence has returned, and the sign-in follows.
void TestProgramRun::sessionEndDuringACardSequence()
{
    auto backend = std::make_shared<SlowCardBackend>();
    backend->addReader(QStringLiteral("Virtual Reader 0"));
    backend->insertCard(QStringLiteral("Virtual Reader 0"), std::make_shared<Acos3Card>());
    ESDK2::CardBackend::install(backend);
    rememberKeyOperator(home);
    bool busyAtLogout = false;
    DialogAnswerer logout(QStringLiteral("Logout"));
    // The card page tells the result of its sequence (the card is blank) once
    // the sequence has returned, after the Logout message.
    DialogAnswerer cardResult(QStringLiteral("Smart card"));
    logout.onAnswer = [&busyAtLogout] {
        const auto widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets) {
            if (auto *card = qobject_cast<NewSmartCardWindow *>(widget))
                busyAtLogout = card->isBusy();
        }
    };
    // As the sequence starts, a page load goes out (the paginator under the
    // card page cannot be clicked: its signal stands for a load started
    // before); the server answers that the session has expired.
    backend->duringSequence = [this] {
        server.control("POST", QStringLiteral("/sessions/expire"), QJsonObject());
        emit paginatorOf(mainWindow())->pageClicked(1);
    };
    backend->stillWaiting = [&logout] { return logout.answered == 0; };
    ProgramScript script;
    script.waitFor(QStringLiteral("the sign-in window"), [] { return editableSignIn(QStringLiteral("oper1")); },
        [] { signIn(loginWindow(), QString::fromLatin1(keyPassword)); });
    script.waitFor(QStringLiteral("the card button"),
        [] {
            auto *button = mainWindowAtFirstPage()
                ? mainWindow()->findChild<QToolButton *>(QStringLiteral("toolButtonOpenSmartCard"))
                : nullptr;
            return button && button->isVisible();
        },
        [] {
            QTest::mouseClick(mainWindow()->findChild<QToolButton *>(
                                  QStringLiteral("toolButtonOpenSmartCard")),
                Qt::LeftButton);
        });
    script.waitFor(QStringLiteral("the card page"),
        [] {
            auto *card = mainWindow() ? mainWindow()->findChild<NewSmartCardWindow *>() : nullptr;
            return card && card->isVisible();
        },
        [] {
            auto *card = mainWindow()->findChild<NewSmartCardWindow *>();
            QLineEdit *pin = card->findChild<LineEditInputFieldView *>()->findChild<QLineEdit *>();
            pin->setFocus();
            QTest::keyClicks(pin, QStringLiteral("12345678"));
            QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
        });
    script.waitFor(QStringLiteral("the sign-in window after the Logout message"),
        [&logout, &cardResult] {
            return logout.answered == 1 && cardResult.answered == 1 && signInAfterSessionEnd()
                && FrameDriver::countTopLevels<NewSmartCardWindow>() == 0;
        },
        [] { emit loginWindow()->closeClicked(); });
    const int code = script.run();
    ESDK2::CardBackend::install(nullptr);
    QVERIFY2(code == 0, qPrintable(script.failure));
    QVERIFY2(busyAtLogout, "the Logout message came after the card sequence");
}

QTEST_MAIN(TestProgramRun)
#include "testprogramrun.moc"
