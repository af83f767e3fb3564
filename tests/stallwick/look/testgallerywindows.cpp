// The gallery of the program's windows, each in the states an operator meets,
// in the program's look.

#include "gallery.h"

#include "dealerserver.h"
#include "restclienttestsupport.h"
#include "sessiontestsupport.h"
#include "stallwick/core/update/checkversion.h"
#include "stallwick/core/signin/newloginwindow.h"
#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/core/windows/processwindow.h"
#include "stallwick/core/windows/settingswindow.h"
#include "stallwick/core/signin/verificationcodewindow.h"
#include "stallwick/resources/resources.h"
#include "testhome.h"

#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "panelry/paginatorwidget.h"
#include "platform/data/stageuser.h"
#include "platform/ledgerpane/pointlistview.h"

#include <QLineEdit>
#include <QTranslator>
#include <QtTest>

namespace {

constexpr int AnswerWait = 20000;

QByteArray versionsFile(const QByteArray &version, bool required)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<versions>\n  <program version=\"" + version
        + "\" required=\"" + (required ? "1" : "0")
        + "\">\n    <url platform=\"windows\" arch=\"32\">http://downloads.example/stallwick-"
        + version + ".exe</url>\n  </program>\n</versions>\n";
}

NewLoginWindow *filledLoginWindow(int verificationType)
{
    auto *window = new NewLoginWindow;
    window->setNumber(QStringLiteral("1000001001"));
    window->setLogin(QStringLiteral("oper1"));
    window->setVerificationType(verificationType);
    if (verificationType == Account::Key)
        window->setKeyPath(DealerServer::operatorKeyPath());
    return window;
}

void typePassword(QWidget *window)
{
    const auto edits = window->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        if (edit->echoMode() == QLineEdit::Password)
            QTest::keyClicks(edit, QStringLiteral("demo-oper1"));
    }
}

} // namespace

class TestGalleryWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void signInWindow_data();
    void signInWindow();
    void signInWindowInRussian();
    void codeWindow();
    void settingsWindow();
    void processWindow();
    void updateDialogs_data();
    void updateDialogs();
    void updateErrorDialog();
    void sessionWindows();

private:
    TestHome home;
    DealerServer server;
};

void TestGalleryWindows::initTestCase()
{
    StallwickResources::applyLook();
}

void TestGalleryWindows::cleanup()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestGalleryWindows::signInWindow_data()
{
    QTest::addColumn<int>("verificationType");
    QTest::addColumn<bool>("wait");
    QTest::newRow("signin_sms") << int(Account::Sms) << false;
    QTest::newRow("signin_key") << int(Account::Key) << false;
    QTest::newRow("signin_wait") << int(Account::Key) << true;
}

void TestGalleryWindows::signInWindow()
{
    QFETCH(int, verificationType);
    QFETCH(bool, wait);
    QScopedPointer<NewLoginWindow> window(filledLoginWindow(verificationType));
    QVERIFY(Gallery::show(window.data()));
    typePassword(window.data());
    window->setWaitStateEnabled(wait);
    QVERIFY(Gallery::save(Gallery::shoot(window.data()), QTest::currentDataTag()));
}

void TestGalleryWindows::signInWindowInRussian()
{
    QTranslator russian;
    if (!russian.load(QStringLiteral(":/language/ru.qm")))
        QSKIP("The program carries no Russian translation yet");
    QVERIFY(QCoreApplication::installTranslator(&russian));
    QScopedPointer<NewLoginWindow> window(filledLoginWindow(Account::Key));
    QVERIFY(Gallery::show(window.data()));
    const bool saved = Gallery::save(Gallery::shoot(window.data()), "signin_russian");
    QCoreApplication::removeTranslator(&russian);
    QVERIFY(saved);
}

void TestGalleryWindows::codeWindow()
{
    VerificationCodeWindow window(QStringLiteral("+7 900 111-22-44"));
    QVERIFY(Gallery::show(&window));
    QTest::keyClicks(window.findChild<QLineEdit *>(), QStringLiteral("4821"));
    QVERIFY(Gallery::save(Gallery::shoot(&window), QStringLiteral("signin_code")));
}

void TestGalleryWindows::settingsWindow()
{
    SettingsWindow window;
    window.setLanguages({ QStringLiteral("en"), QStringLiteral("ru") }, QStringLiteral("en"));
    ProxySettings proxy;
    proxy.useProxy = true;
    proxy.host = QStringLiteral("proxy.dealer.test");
    proxy.port = 3128;
    proxy.user = QStringLiteral("dealer");
    proxy.password = QStringLiteral("secret");
    window.setProxySettings(proxy);
    window.resetFields();
    QVERIFY(Gallery::show(&window));
    QVERIFY(Gallery::save(Gallery::shoot(&window), QStringLiteral("settings")));
}

void TestGalleryWindows::processWindow()
{
    ProcessWindow window;
    window.headerWidget()->setTitle(QStringLiteral("Loading"));
    window.setText(QStringLiteral("Loading dealer data"));
    QVERIFY(Gallery::show(&window));
    window.setWaitStateEnabled(true);
    QTest::qWait(150);
    QVERIFY(Gallery::save(Gallery::shoot(&window), QStringLiteral("process_wait")));
}

void TestGalleryWindows::updateDialogs_data()
{
    QTest::addColumn<bool>("required");
    QTest::newRow("update_optional") << false;
    QTest::newRow("update_mandatory") << true;
}

void TestGalleryWindows::updateDialogs()
{
    QFETCH(bool, required);
    if (!server.port())
        QVERIFY2(server.start(), qPrintable(server.errorText()));
    QVERIFY(server.setUpdateFile(QStringLiteral("versions.xml"), versionsFile("3.16", required)));
    QPointer<CheckVersion> check = new CheckVersion(server.updateHost());
    check->check();
    QVERIFY(QTest::qWaitFor(
        [] { return FrameDriver::visibleTopLevel<NewDialogWidget>() != nullptr; }, AnswerWait));
    auto *dialog = FrameDriver::visibleTopLevel<NewDialogWidget>();
    QVERIFY(Gallery::show(dialog));
    QVERIFY(Gallery::save(Gallery::shoot(dialog), QTest::currentDataTag()));
    delete check;
}

void TestGalleryWindows::updateErrorDialog()
{
    // Nothing listens on port 1 of the loopback: the check fails at once.
    QPointer<CheckVersion> check = new CheckVersion(QStringLiteral("127.0.0.1:1"));
    check->check();
    QVERIFY(QTest::qWaitFor(
        [] { return FrameDriver::visibleTopLevel<NewDialogWidget>() != nullptr; }, AnswerWait));
    auto *dialog = FrameDriver::visibleTopLevel<NewDialogWidget>();
    QVERIFY(!dialog->pixmap().isNull());
    QVERIFY(Gallery::show(dialog));
    QVERIFY(Gallery::save(Gallery::shoot(dialog), QStringLiteral("update_error")));
    delete check;
}

// The main window at the server's first page, the result of a user road
// with its folder link, and an error of a page load.
void TestGalleryWindows::sessionWindows()
{
    using namespace SessionTestSupport;
    if (!server.port())
        QVERIFY2(server.start(), qPrintable(server.errorText()));
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
    QTemporaryDir keys;
    QStringList lines;
    auto client = RestClientTestSupport::newClient(server, &lines);
    client->setPrivateKey(RestClientTestSupport::operatorKeyCopy(keys));
    QVERIFY(
        RestClientTestSupport::signIn(client.get(), QString::fromLatin1(DealerServer::NorthIden),
            QStringLiteral("oper1"), QStringLiteral("demo-oper1"))
            .isOk());
    const auto lists = watchLists(client.get());
    CoreStandIn core(client.get());
    core.start();
    QVERIFY(waitUntil(
        [&] { return core.mainWindow() && core.mainWindow()->isEnabled() && lists->size() == 1; }));
    core.mainWindow()->resize(1280, 800);
    QTest::qWait(100);
    QVERIFY(
        Gallery::save(Gallery::shoot(core.mainWindow()), QStringLiteral("session_main_window")));

    QStringList saved;
    DialogWatch dialogs;
    dialogs.answer = [&saved](NewDialogWidget *dialog) {
        const QString name = saved.isEmpty() ? QStringLiteral("session_user_saved")
                                             : QStringLiteral("session_error");
        if (Gallery::show(dialog) && Gallery::save(Gallery::shoot(dialog), name))
            saved.append(name);
        emit dialog->buttonClicked();
    };
    // Point 2 takes one more user, with a key.
    IPointList *list = *lists->begin();
    StageUser user(list->item(1)->point());
    user.login()->setValue(QStringLiteral("kassa2_1"));
    user.name()->setValue(QStringLiteral("Анна Ли"));
    user.signatureType()->setValue(SignatureType::Capi);
    user.password()->setValue(QStringLiteral("Secret-7x"));
    emit core.view()->signaler->userCreated(&user, UserOptions(true, true, true, false));
    QVERIFY(waitUntil([&saved] { return saved.size() == 1; }));

    server.addFault(RestClientTestSupport::faultRule("GET", "points",
        RestClientTestSupport::errorAction("Internal", 500, "Сервер временно недоступен")));
    emit core.paginator()->pageClicked(1);
    QVERIFY(waitUntil([&saved] { return saved.size() == 2; }));
    server.clearFaults();
}

QTEST_MAIN(TestGalleryWindows)
#include "testgallerywindows.moc"
