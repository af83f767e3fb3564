#include "loginwindowdriver.h"
#include "operatorkeyfiles.h"
#include "restclienttestsupport.h"
#include "signinfixture.h"
#include "testhome.h"
#include "windowlook.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>

using namespace LoginWindowDriver;
using RestClientTestSupport::errorAction;
using RestClientTestSupport::faultRule;

namespace {

// Timeout in milliseconds for the QTRY_*_WITH_TIMEOUT checks and QSignalSpy::wait, each of which
// waits on a round trip to the server.
constexpr int Wait = 20000;
// Both passwords go into secrets in init, so cleanup fails any test whose log shows them.
const QString KeyPassword = QStringLiteral("demo-oper1");
const QString SmsPassword = QStringLiteral("demo-sms");

// The agent number is always DealerServer::NorthIden; keyPath stays empty unless given, as for the
// SMS accounts and the settings test.
Account account(const QString &login, int type, const QString &keyPath = QString())
{
    Account account;
    account.setNumber(QString::fromLatin1(DealerServer::NorthIden));
    account.setLogin(login);
    account.setKeyPath(keyPath);
    account.setVerificationType(type);
    return account;
}

} // namespace

class TestAuthorizationProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyOperatorSignsIn();
    void unusableKeyStopsBeforeAnyRequest_data();
    void unusableKeyStopsBeforeAnyRequest();
    void smsOperatorConfirmsWithACode_data();
    void smsOperatorConfirmsWithACode();
    void refusedSignIn_data();
    void refusedSignIn();
    void sessionEndedDuringSignIn_data();
    void sessionEndedDuringSignIn();
    void settingsWindowInPlace();
    void closingTheWindowCancels();

private:
    // Types the password and presses "Enter" of the shown sign-in window.
    void enter(const QString &password);

    TestHome home;
    // Folder that operatorKeyCopy and makeUnusable write key files into; it lives as long as the
    // test object.
    QTemporaryDir keys;
    DealerServer server;
    // Rebuilt in init and destroyed in cleanup, so no window or process carries over from one row
    // to the next.
    std::unique_ptr<SignInStandIn> core;
    // Strings that must not appear in the log; reset in init, and tests append codes and extra
    // passwords as they learn them.
    QStringList secrets;
};

void TestAuthorizationProcess::initTestCase()
{
    QVERIFY(home.isValid());
    QVERIFY(keys.isValid());
    WindowLook::apply();
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    // The default configuration trusts the test server's certificate, so the client's requests
    // need no setup of their own.
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
}

void TestAuthorizationProcess::init()
{
    // Sent before every row, so faults added by an earlier row do not act on this one.
    server.control("POST", QStringLiteral("/reset"), QJsonObject());
    core = std::make_unique<SignInStandIn>(server, WindowLook::russian());
    secrets = QStringList { KeyPassword, SmsPassword };
}

// No password and no code reaches the client's log.
void TestAuthorizationProcess::cleanup()
{
    if (core) {
        for (const QString &line : qAsConst(core->lines)) {
            for (const QString &secret : qAsConst(secrets))
                QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }
    core.reset();
    // Widgets deleted later only go once events run, so QTRY_VERIFY keeps polling until the count
    // drops below 50.
    QTRY_VERIFY(QApplication::topLevelWidgets().size() < 50);
}

void TestAuthorizationProcess::enter(const QString &password)
{
    NewLoginWindow *window = core->loginWindow();
    QVERIFY(window);
    QTest::keyClicks(passwordEdit(window), password);
    // On failure the button's tooltip is printed, because it names what disabled the button.
    QVERIFY2(enterButton(window)->isEnabled(), qPrintable(enterButton(window)->toolTip()));
    QTest::mouseClick(enterButton(window), Qt::LeftButton);
}

void TestAuthorizationProcess::keyOperatorSignsIn()
{
    // A usable copy of the operator key, written into keys.
    const QString key = RestClientTestSupport::operatorKeyCopy(keys);
    const Account oper1 = account(QStringLiteral("oper1"), Account::Key, key);
    core->startAuthorization({ oper1 }, &oper1);
    DialogDriver driver(&server, QStringLiteral("oper1"));
    enter(KeyPassword);
    // Checked right after the click, before any answer can have arrived.
    QVERIFY(core->loginWindow()->isWaitStateEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
    QVERIFY(driver.messages.isEmpty());
    QCOMPARE(core->signedIn.number(), oper1.number());
    QCOMPARE(core->signedIn.login(), oper1.login());
    QCOMPARE(core->signedIn.keyPath(), key);
    QCOMPARE(core->signedIn.verificationType(), int(Account::Key));

    // The next request is signed with the operator's key.
    const int mark = server.requestMark();
    QSignalSpy probed(&core->client, &RestClient::testAddressSupportFinished);
    core->client.startTestAddressSupport();
    QVERIFY(probed.wait(Wait));
    const QJsonObject probe = server.requestsSince(mark).value(0);
    // Fields the server records for each request: whether it came with a valid session, and
    // whether its signature checked out.
    QCOMPARE(probe.value("session").toString(), QStringLiteral("valid"));
    QCOMPARE(probe.value("signature").toString(), QStringLiteral("ok"));
    // The process object goes away after the sign-in has finished.
    QTRY_VERIFY(!core->process);
}

void TestAuthorizationProcess::unusableKeyStopsBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("kind");

    // Each kind is passed to OperatorKeyFiles::makeUnusable, which spoils the key file in that
    // way.
    for (const char *kind : { "empty", "cut short", "public half", "unreadable" })
        QTest::newRow(kind) << kind;
}

// The remembered key file no longer holds a key that can sign: the sign-in
// window says so and sends nothing, rather than signing in to have the first
// signed request refused. Once the file is mended, the same window signs in.
void TestAuthorizationProcess::unusableKeyStopsBeforeAnyRequest()
{
    QFETCH(QString, kind);
    const QString key = keys.filePath(QStringLiteral("agent_oper1.private.key"));
    QVERIFY(OperatorKeyFiles::makeUnusable(kind, key));
    const Account oper1 = account(QStringLiteral("oper1"), Account::Key, key);
    core->startAuthorization({ oper1 }, &oper1);
    DialogDriver driver(&server, QStringLiteral("oper1"));
    NewLoginWindow *window = core->loginWindow();
    QVERIFY(window);
    // Activated so that the Return key clicks below reach the password edit.
    QVERIFY(FrameDriver::activate(window));
    // Taken after the window opened, so only requests caused by the Return presses count.
    const int mark = server.requestMark();

    QTest::keyClicks(passwordEdit(window), KeyPassword);
    // Enter stays disabled even with a password typed; the tooltip gives the reason.
    QVERIFY(!enterButton(window)->isEnabled());
    QCOMPARE(enterButton(window)->toolTip(),
        QStringLiteral("Disabled by: \nVerification type: Key file cannot be used"));
    // Return in the password field is a second way to submit, and it must send nothing either.
    QTest::keyClick(passwordEdit(window), Qt::Key_Return);
    QVERIFY(!window->isWaitStateEnabled());
    QVERIFY(server.requestsSince(mark).isEmpty());
    QVERIFY(driver.messages.isEmpty());

    // The same window, not restarted: pressing Return once the file is mended signs in, so the key
    // is checked again on each attempt.
    QVERIFY(OperatorKeyFiles::makeUsable(key));
    QTest::keyClick(passwordEdit(window), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
    QCOMPARE(core->signedIn.keyPath(), key);
}

void TestAuthorizationProcess::smsOperatorConfirmsWithACode_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("signedIn");

    // serverCode() is the code the server expects; the driver hands out codeAnswers in order, one
    // per code window.
    QTest::newRow("right code") << QStringList { DialogDriver::serverCode() } << true;
    // A wrong code first, so two code windows open.
    QTest::newRow("wrong code, then the right one")
        << QStringList { "000000", DialogDriver::serverCode() } << true;
    // The empty answer leads to the "Operation canceled by user" message checked below.
    QTest::newRow("code window closed") << QStringList { "" } << false;
}

void TestAuthorizationProcess::smsOperatorConfirmsWithACode()
{
    QFETCH(QStringList, codes);
    QFETCH(bool, signedIn);

    const Account smsoper = account(QStringLiteral("smsoper"), Account::Sms);
    core->startAuthorization({ smsoper }, &smsoper);
    NewLoginWindow *window = core->loginWindow();
    // Placed at a known spot so that each code window's position can be compared with it.
    window->move(120, 80);
    QVERIFY(FrameDriver::activate(window));
    DialogDriver driver(&server, QStringLiteral("smsoper"));
    driver.codeAnswers = codes;
    bool replacedInPlace = true;
    // Runs for each code window: the login window must be hidden and the code window at its place,
    // and the current code joins secrets so that cleanup checks it too.
    driver.onCodeWindow = [&](VerificationCodeWindow *codeWindow) {
        replacedInPlace
            = replacedInPlace && !window->isVisible() && codeWindow->pos() == window->pos();
        const QString code = server.lastCode(QStringLiteral("smsoper"));
        if (!code.isEmpty())
            secrets.append(code);
    };
    enter(SmsPassword);

    if (signedIn) {
        QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
        QVERIFY(driver.messages.isEmpty());
        QCOMPARE(core->signedIn.verificationType(), int(Account::Sms));
    } else {
        // When the code window is closed, a single error message appears and the login window
        // returns, idle, with nothing finished.
        QTRY_COMPARE_WITH_TIMEOUT(driver.messages.size(), 1, Wait);
        QCOMPARE(driver.messages.at(0).title, QStringLiteral("Authentication error"));
        QCOMPARE(driver.messages.at(0).text, QStringLiteral("Operation canceled by user"));
        QTRY_VERIFY(window->isVisible());
        QVERIFY(!window->isWaitStateEnabled());
        QCOMPARE(core->finished, 0);
    }
    // One phone caption per code window: 1, 2 and 1 for the three rows.
    QCOMPARE(driver.phones.size(), codes.size());
    for (const QString &caption : qAsConst(driver.phones))
        QCOMPARE(
            caption, QStringLiteral("Enter the one-time password sent to phone +7 900 111-22-44"));
    QVERIFY(replacedInPlace);
}

void TestAuthorizationProcess::refusedSignIn_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("text");

    // No fault, so the refusal of "wrong-password" comes from the server itself.
    QTest::newRow("bad password") << "en" << QJsonObject()
                                  << "Invalid agent number, login or password";
    QTest::newRow("bad password, in Russian")
        << "ru" << QJsonObject() << "Неверный номер агента, логин или пароль";
    // The expected text equals the raw markup, and its format must be PlainText, so the server's
    // tags are shown as text, not rendered.
    const QString markup
        = QStringLiteral("<b>Refused</b> <a href=\"https://evil.test\">see here</a><br>&amp;");
    QTest::newRow("markup in the server's text")
        << "en" << faultRule("POST", "session", errorAction("InvalidCredentials", 401, markup))
        << markup;
}

void TestAuthorizationProcess::refusedSignIn()
{
    QFETCH(QString, language);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, text);

    if (!fault.isEmpty())
        server.addFault(fault);
    // Loaded before startAuthorization, so the window and the refusal use this language.
    core->loadLanguage(language);
    const Account oper1 = account(QStringLiteral("oper1"), Account::Sms);
    core->startAuthorization({ oper1 }, &oper1);
    DialogDriver driver(&server, QStringLiteral("oper1"));
    bool windowHidden = false;
    // Runs while the message is up: at that moment neither the login window nor any widget under
    // the process may exist.
    driver.onMessage = [&](NewDialogWidget *message) {
        windowHidden = !core->process->findChild<QWidget *>() && !core->loginWindow();
        if (QTest::currentDataTag() == QLatin1String("markup in the server's text"))
            WindowLook::saveScreenshot(message, QStringLiteral("signin_error_message"));
    };
    enter(QStringLiteral("wrong-password"));

    QTRY_COMPARE_WITH_TIMEOUT(driver.messages.size(), 1, Wait);
    QCOMPARE(driver.messages.at(0).text, text);
    QCOMPARE(driver.messages.at(0).format, Qt::PlainText);
    QVERIFY(windowHidden);
    NewLoginWindow *window = nullptr;
    // The login window comes back once the message is handled; the assignment inside QTRY_VERIFY
    // keeps the pointer.
    QTRY_VERIFY((window = core->loginWindow()));
    QVERIFY(!window->isWaitStateEnabled());
    // The password is cleared, so Enter is disabled again until the next one is typed.
    QVERIFY(passwordEdit(window)->text().isEmpty());
    QVERIFY(!enterButton(window)->isEnabled());
    QCOMPARE(core->finished, 0);
}

void TestAuthorizationProcess::sessionEndedDuringSignIn_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("text");

    // No fault: the server itself ends the session of the "blocked" login.
    QTest::newRow("blocked operator")
        << "blocked"
        << "demo-blocked" << QJsonObject() << "The operator is blocked";
    // The fault answers the sign-in request with SessionExpired and status 401.
    QTest::newRow("session expired answering the sign-in")
        << "oper1" << KeyPassword
        << faultRule("POST", "session", errorAction("SessionExpired", 401))
        << "The session has expired";
}

// The program shows "Logout" and hides the window; the sign-in must end like
// a failed one and give the window back, ready for another try.
void TestAuthorizationProcess::sessionEndedDuringSignIn()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, text);

    if (!fault.isEmpty())
        server.addFault(fault);
    const Account active = account(login, Account::Sms);
    core->startAuthorization({ active }, &active);
    DialogDriver driver(&server, login);
    // This row's password is not among the defaults, so it is added for the log check.
    secrets.append(password);
    enter(password);

    // logouts records the text of each logout the program shows.
    QTRY_COMPARE_WITH_TIMEOUT(core->logouts.size(), 1, Wait);
    QCOMPARE(core->logouts.at(0), text);
    QTRY_COMPARE(driver.messages.size(), 1);
    QCOMPARE(driver.messages.at(0).title, QStringLiteral("Logout"));
    NewLoginWindow *window = nullptr;
    QTRY_VERIFY((window = core->loginWindow()));
    QVERIFY(!window->isWaitStateEnabled());
    QVERIFY(window->isEnabled());
    QCOMPARE(core->finished, 0);

    // Another try goes through once the server lets it.
    server.clearFaults();
    // The blocked row has no fault to clear, so only oper1 tries again.
    if (login == QLatin1String("oper1")) {
        enter(password);
        QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
    }
}

void TestAuthorizationProcess::settingsWindowInPlace()
{
    const Account oper1 = account(QStringLiteral("oper1"), Account::Key);
    core->startAuthorization({ oper1 }, &oper1);
    NewLoginWindow *window = core->loginWindow();
    // A known position, checked against the settings window.
    window->move(200, 100);
    QTest::mouseClick(
        window->findChild<QToolButton *>(QStringLiteral("pushButtonSettings")), Qt::LeftButton);

    auto *settings = FrameDriver::visibleTopLevel<SettingsWindow>();
    QVERIFY(settings);
    QVERIFY(!window->isVisible());
    // The settings window takes the login window's place and hides it.
    QCOMPARE(settings->pos(), QPoint(200, 100));
    // Moved, so that on close the login window must follow to the new place.
    settings->move(260, 140);
    const auto buttons = settings->findChildren<QPushButton *>();
    // Clicks the button labelled "ru".
    for (QPushButton *button : buttons) {
        if (button->text() == QLatin1String("ru"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // QTRY because the new title may only appear once events run.
    QTRY_COMPARE(settings->headerWidget()->title(), QStringLiteral("Настройки"));
    QVERIFY(WindowLook::saveScreenshot(settings, QStringLiteral("signin_settingswindow_russian")));
    // Emitted directly, as the header's close button would.
    emit settings->closeClicked();

    QVERIFY(window->isVisible());
    QVERIFY(!settings->isVisible());
    QCOMPARE(window->pos(), QPoint(260, 140));
    QTRY_COMPARE(window->headerWidget()->title(), QStringLiteral("Вход"));
    QCOMPARE(enterButton(window)->text(), QStringLiteral("Войти"));
    // Switching the language keeps the chosen verification type.
    QCOMPARE(window->verificationType(), int(Account::Key));
    QCOMPARE(core->settings->language(), QStringLiteral("ru"));

    // Save brings the sign-in window back as well.
    QTest::mouseClick(
        window->findChild<QToolButton *>(QStringLiteral("pushButtonSettings")), Qt::LeftButton);
    QVERIFY(settings->isVisible());
    // The proxy check below expects useProxy on after the first checkbox is toggled and the button
    // named pushButton is clicked.
    QTest::mouseClick(settings->findChildren<QCheckBox *>().value(0), Qt::LeftButton);
    QTest::mouseClick(
        settings->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    QVERIFY(window->isVisible());
    QVERIFY(core->settings->proxy().useProxy);
}

void TestAuthorizationProcess::closingTheWindowCancels()
{
    // No accounts and none selected.
    core->startAuthorization();
    // QPointer becomes null once the window is deleted, which the last check relies on.
    QPointer<NewLoginWindow> window = core->loginWindow();
    QVERIFY(window);
    QTest::mouseClick(
        window->findChild<QToolButton *>(QStringLiteral("toolButtonClose")), Qt::LeftButton);
    // canceled is counted at the click itself; the process goes later, hence QTRY.
    QCOMPARE(core->canceled, 1);
    QTRY_VERIFY(!core->process);
    QVERIFY(!window);
}

QTEST_MAIN(TestAuthorizationProcess)
#include "testauthorizationprocess.moc"
