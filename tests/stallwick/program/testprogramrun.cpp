// The whole program in this process, started as its entry point starts it,
// against the local dealer server: update check, sign-in, main window, the
// end of a session and back, and what its log keeps.

#include "programdriver.h"
#include "programscript.h"

#include "stallwick/core/session/newmainwindow.h"

#include "acos3card.h"
#include "fakebackend.h"
#include "screenpicture.h"
#include "stallwick/smartcard/newsmartcardwindow.h"

#include "platform/ledgerpane/pointview.h"
#include "platform/ledgerpane/userview.h"

#include "panelry/lineeditinputfieldview.h"
#include "panelry/paginatorwidget.h"

#include <QCloseEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSslConfiguration>
#include <QThread>
#include <QToolButton>
#include <QUrlQuery>
#include <QWindow>
#include <QtTest>

using namespace ProgramDriver;

namespace {

const char keyPassword[] = "demo-oper1";
const char smsPassword[] = "demo-sms";
const char proxyPassword[] = "proxy-pass-7Qx";

QLineEdit *searchBox()
{
    return mainWindow()->findChild<QLineEdit *>(QStringLiteral("lineEditSearch"));
}

// The main window, switched on, has the keyboard; focus says which of its
// widgets has it.
bool keyboardIn(const std::function<bool(QWidget *)> &focus)
{
    NewMainWindow *window = mainWindow();
    return window && window->isEnabled() && QGuiApplication::focusWindow() == window->windowHandle()
        && focus(QApplication::focusWidget());
}

bool keyboardInSearchBox()
{
    return keyboardIn([](QWidget *focus) { return focus == searchBox(); });
}

// The point pages asked for since mark, each as "q=text skip=n".
QStringList pageRequests(DealerServer &server, int mark)
{
    QStringList pages;
    const QList<QJsonObject> requests = server.requestsSince(mark);
    for (const QJsonObject &request : requests) {
        if (!request.value(QStringLiteral("path")).toString().endsWith(QStringLiteral("/Points")))
            continue;
        const QUrlQuery query(request.value(QStringLiteral("query")).toString());
        pages << QStringLiteral("q=%1 skip=%2")
                     .arg(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                         query.queryItemValue(QStringLiteral("skip")));
    }
    return pages;
}

// Empty once the window is on the screen with its first paint.
QString notOnScreen(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return window->windowTitle() + QStringLiteral(" was not shown");
    QTest::qWait(200);
    return QString();
}

// No row of the window's picture on the screen is black; only a real X
// server has such a picture.
QString blackOnScreen(QWidget *window)
{
    const QString shown = notOnScreen(window);
    if (!shown.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return shown;
    return ScreenPicture::blackRowsOf(window);
}

// The dialog's rectangle on the screen holds the centre of the window it
// belongs to (of the screen without one), and no row of it shows black.
QString badlyPlaced(NewDialogWidget *dialog, QWidget *window)
{
    const QString shown = notOnScreen(dialog);
    if (!shown.isEmpty())
        return shown;
    const QPoint centre = window ? window->frameGeometry().center()
                                 : dialog->screen()->availableGeometry().center();
    if (!dialog->frameGeometry().contains(centre))
        return QStringLiteral("%1 does not lie over %2,%3")
            .arg(dialog->headerWidget()->title())
            .arg(centre.x())
            .arg(centre.y());
    return blackOnScreen(dialog);
}

// The sign-in window back after a session end, with no message dialog left
// behind, shown or hidden.
bool signInAfterSessionEnd()
{
    return editableSignIn(QStringLiteral("oper1")) && FrameDriver::countTopLevels<NewDialogWidget>() == 0
        && !mainWindow();
}

// The body of the last request with that method whose path ends in path, as
// the server received it; empty when there was none.
QJsonObject sentBody(DealerServer &server, int mark, const char *method, const QString &path)
{
    QJsonObject body;
    const QList<QJsonObject> requests = server.requestsSince(mark);
    for (const QJsonObject &request : requests) {
        const QByteArray text = request.value(QStringLiteral("body")).toString().toUtf8();
        if (request.value(QStringLiteral("method")).toString() == QLatin1String(method)
            && request.value(QStringLiteral("path")).toString().endsWith(path))
            body = QJsonDocument::fromJson(text).object();
    }
    return body;
}

// A form of the list shown over the main window, with the keyboard in it.
template<class Form> bool keyboardInForm()
{
    NewMainWindow *window = mainWindow();
    auto *form = window ? window->findChild<Form *>() : nullptr;
    return form && form->isVisible() && form->isAncestorOf(QApplication::focusWidget());
}

// The overlay closing after a form was saved: no form in it any more, its
// picture still over the window.
bool formClosing()
{
    NewMainWindow *window = mainWindow();
    const QString name = QStringLiteral("AnimatonSliderWidget");
    auto *overlay = window ? window->findChild<QWidget *>(name) : nullptr;
    if (!overlay || !overlay->isVisible())
        return false;
    const auto forms = overlay->findChildren<FormView *>();
    for (FormView *form : forms) {
        if (form->isVisible())
            return false;
    }
    return true;
}

// The remembered key operator signs in with keys alone: the password typed
// into the sign-in window, which has the keyboard, and Enter.
void signInByKeys(ProgramScript &script)
{
    script.waitFor(QStringLiteral("the sign-in window with the keyboard"),
        [] {
            return editableSignIn(QStringLiteral("oper1"))
                && QGuiApplication::focusWindow() == loginWindow()->windowHandle();
        },
        [] {
            typeKeys(QString::fromLatin1(keyPassword));
            pressKey(Qt::Key_Return);
        });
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
    void keyboardAlone();
    void formsSavedFromTheKeyboard();
    void framesOnScreen();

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
    QVERIFY(rememberKeyOperator(home.homePath()));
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
    QVERIFY(rememberKeyOperator(home.homePath()));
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
    QVERIFY(rememberKeyOperator(home.homePath()));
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
    QVERIFY(rememberKeyOperator(home.homePath()));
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

// Sign-in, two searches, two pages and Esc in the search box, with nothing
// but keys pressed on the keyboard: each goes where the keyboard focus is.
// After a load has switched the main window off and on, the keyboard is
// where it was.
void TestProgramRun::keyboardAlone()
{
    QVERIFY(rememberKeyOperator(home.homePath()));
    const int mark = server.requestMark();
    QStringList pages;
    const auto pagesAre = [this, mark, &pages](const QStringList &expected) {
        pages = pageRequests(server, mark);
        return pages == expected;
    };
    ProgramScript script;
    signInByKeys(script);
    script.waitFor(QStringLiteral("the main window with the keyboard in its search box"),
        [] { return mainWindowAtFirstPage() && keyboardInSearchBox(); },
        [] {
            pressKey(Qt::Key_F, Qt::ControlModifier);
            typeKeys(QStringLiteral("7"));
            pressKey(Qt::Key_Return);
        });
    script.waitFor(QStringLiteral("the first search, the keyboard back in the search box"),
        [&pagesAre] { return pagesAre({ "q= skip=0", "q=7 skip=0" }) && keyboardInSearchBox(); },
        [] {
            // Esc clears the text without a search.
            pressKey(Qt::Key_F, Qt::ControlModifier);
            pressKey(Qt::Key_Escape);
            typeKeys(QStringLiteral("1"));
            pressKey(Qt::Key_Return);
        });
    script.waitFor(QStringLiteral("the second search"),
        [&pagesAre] {
            return pagesAre({ "q= skip=0", "q=7 skip=0", "q=1 skip=0" }) && keyboardInSearchBox();
        },
        [] { pressKey(Qt::Key_Right, Qt::ControlModifier); });
    script.waitFor(QStringLiteral("the next page"),
        [&pagesAre] {
            return pagesAre({ "q= skip=0", "q=7 skip=0", "q=1 skip=0", "q=1 skip=25" })
                && keyboardInSearchBox();
        },
        [] { pressKey(Qt::Key_Right, Qt::ControlModifier); });
    script.waitFor(QStringLiteral("the page after"),
        [&pagesAre] {
            return pagesAre(
                       { "q= skip=0", "q=7 skip=0", "q=1 skip=0", "q=1 skip=25", "q=1 skip=50" })
                && keyboardInSearchBox();
        },
        [] {
            // The first Esc clears the text, the second takes the keyboard
            // to the list.
            pressKey(Qt::Key_Escape);
            pressKey(Qt::Key_Escape);
        });
    script.waitFor(QStringLiteral("the keyboard in the list, the search box empty"),
        [] {
            return searchBox()->text().isEmpty() && keyboardIn([](QWidget *focus) {
                return focus && focus != searchBox()
                    && mainWindow()->findChild<QFrame *>(QStringLiteral("frameContent"))
                           ->isAncestorOf(focus);
            });
        },
        [] { closeByWindowSystem(mainWindow()); });
    QVERIFY2(script.run() == 0, qPrintable(script.failure + QStringLiteral(": ") + pages.join(" | ")));
    // The Esc presses asked for nothing.
    QCOMPARE(pageRequests(server, mark).size(), 5);
}

// A point and a user changed and saved with keys alone: Enter on the list
// opens the form, Enter goes from field to field, over the check boxes and
// the address, and saves from the last one. The window manager resizes the
// main window as a form closes; the list is then as usable as before.
void TestProgramRun::formsSavedFromTheKeyboard()
{
    QVERIFY(rememberKeyOperator(home.homePath()));
    const int mark = server.requestMark();
    const auto listHasTheKeyboard = [] {
        return !formClosing() && keyboardIn([](QWidget *focus) {
            auto *list = mainWindow()->findChild<QFrame *>(QStringLiteral("frameContent"));
            return focus && list->isVisible() && list->isEnabled() && list->isAncestorOf(focus);
        });
    };
    const auto enterTimes = [](int times) {
        for (int i = 0; i < times; ++i)
            pressKey(Qt::Key_Return);
    };
    ProgramScript script;
    signInByKeys(script);
    script.waitFor(QStringLiteral("the main window with the keyboard in its search box"),
        [] { return mainWindowAtFirstPage() && keyboardInSearchBox(); },
        [] {
            // To the list, its first point, and open it.
            pressKey(Qt::Key_Escape);
            pressKey(Qt::Key_Return);
        });
    script.waitFor(QStringLiteral("the point form with the keyboard in its title"),
        keyboardInForm<PointView>,
        [&enterTimes] {
            pressKey(Qt::Key_End);
            typeKeys(QStringLiteral(" 2"));
            // Title, Active: to the address.
            enterTimes(2);
        });
    script.waitFor(QStringLiteral("the keyboard at the address's pencil button"),
        [] {
            QWidget *focus = QApplication::focusWidget();
            return focus && focus->objectName() == QLatin1String("toolButtonEdit");
        },
        [&enterTimes] {
            saveScreenshot(mainWindow(), QStringLiteral("program_pointform_keyboard.png"));
            // The address, the device link: saved.
            enterTimes(2);
        });
    script.waitFor(QStringLiteral("the point form closing"), formClosing, [] {
        QWidget *window = mainWindow();
        window->resize(window->size() - QSize(120, 80));
    });
    script.waitFor(QStringLiteral("the list with the keyboard after the point form"),
        listHasTheKeyboard,
        [] {
            // The point's first user.
            pressKey(Qt::Key_Down);
            pressKey(Qt::Key_Return);
        });
    script.waitFor(QStringLiteral("the user form with the keyboard in its name"),
        keyboardInForm<UserView>,
        [&enterTimes] {
            // Name, kind, password: to Active, switched off.
            for (int i = 0; i < 3; ++i)
                pressKey(Qt::Key_Tab);
            pressKey(Qt::Key_Space);
            // Active, new keys, the settings file: to the card.
            enterTimes(3);
        });
    script.waitFor(QStringLiteral("the keyboard on the user form's last check box"),
        [] {
            QWidget *focus = QApplication::focusWidget();
            auto *card = mainWindow()->findChild<QWidget *>(QStringLiteral("fieldSmartCard"));
            return focus && card && card->isAncestorOf(focus);
        },
        [] {
            saveScreenshot(mainWindow(), QStringLiteral("program_userform_keyboard.png"));
            pressKey(Qt::Key_Return);
        });
    script.waitFor(QStringLiteral("the user form closing"), formClosing, [] {
        QWidget *window = mainWindow();
        window->resize(window->size() + QSize(120, 80));
    });
    script.waitFor(QStringLiteral("the list with the keyboard after the user form"),
        listHasTheKeyboard,
        [] {
            saveScreenshot(mainWindow(), QStringLiteral("program_after_forms_keyboard.png"));
            closeByWindowSystem(mainWindow());
        });
    QVERIFY2(script.run() == 0, qPrintable(script.failure));

    const QJsonObject point = sentBody(server, mark, "PUT", QStringLiteral("/Points/1"));
    QCOMPARE(point.value(QStringLiteral("Title")).toString(), QStringLiteral("Офис, точка 1 2"));
    QCOMPARE(point.value(QStringLiteral("IsActive")).toBool(), true);
    const QJsonObject user
        = sentBody(server, mark, "PUT", QStringLiteral("/Points/1/Users/kassa1_1"));
    QCOMPARE(user.value(QStringLiteral("IsActive")), QJsonValue(false));
    QCOMPARE(user.value(QStringLiteral("Name")).toString(), QStringLiteral("Петров Иван"));
}

// The update dialog opens centred on the screen, the sign-in error over the
// sign-in window; on a real X server without a compositing manager no row
// of them or of the sign-in window shows black.
void TestProgramRun::framesOnScreen()
{
    QVERIFY(rememberKeyOperator(home.homePath()));
    QVERIFY(server.setUpdateFile(QStringLiteral("versions.xml"),
        "<versions><program version=\"3.16\"><url platform=\"windows\">"
        "http://downloads.example/3.16.exe</url></program></versions>"));
    QStringList faults;
    const auto check = [&faults](const QString &fault) {
        if (!fault.isEmpty())
            faults << fault;
    };
    QPointer<QWidget> signIn;
    // Checks the dialog titled title against the window it belongs to, then
    // presses its button.
    const auto confirm = [&check](const QString &title, const QPointer<QWidget> *owner) {
        return [&check, title, owner] {
            NewDialogWidget *dialog = dialogTitled(title);
            check(badlyPlaced(dialog, *owner));
            QTest::mouseClick(
                dialog->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
        };
    };
    const QPointer<QWidget> noWindow;
    ProgramScript script;
    script.waitFor(QStringLiteral("the update dialog"),
        [] { return dialogTitled(QStringLiteral("Check version")) != nullptr; },
        confirm(QStringLiteral("Check version"), &noWindow));
    script.waitFor(QStringLiteral("the sign-in window"),
        [] { return editableSignIn(QStringLiteral("oper1")); },
        [&check, &signIn] {
            signIn = loginWindow();
            check(blackOnScreen(signIn));
            ProgramDriver::signIn(loginWindow(), QStringLiteral("not-the-password"));
        });
    script.waitFor(QStringLiteral("the sign-in error"),
        [] { return dialogTitled(QStringLiteral("Authentication error")) != nullptr; },
        confirm(QStringLiteral("Authentication error"), &signIn));
    script.waitFor(QStringLiteral("the sign-in window again"),
        [] { return editableSignIn(QStringLiteral("oper1")); },
        [] { emit loginWindow()->closeClicked(); });
    QVERIFY2(script.run() == 0, qPrintable(script.failure));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestProgramRun)
#include "testprogramrun.moc"
