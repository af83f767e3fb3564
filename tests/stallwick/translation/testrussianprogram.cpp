// The program with the language "ru" as the operator meets it, in this process
// against the local dealer server: every window in Russian, nothing cut off,
// and a screenshot of each under screenshots/ru/<platform>/ for a person to
// look at. Run on a real X server as well (Xvfb).

#include "programdriver.h"
#include "russiantranslation.h"
#include "widgettexts.h"

#include "acos3card.h"
#include "fakebackend.h"

#include "panelry/abstractfieldview.h"
#include "platform/ledgerpane/addressview.h"
#include "platform/ledgerpane/pointitemlistview.h"
#include "platform/ledgerpane/pointlistview.h"
#include "platform/ledgerpane/pointview.h"
#include "platform/ledgerpane/userlistview.h"
#include "platform/ledgerpane/userview.h"
#include "stallwick/core/core.h"
#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/core/windows/settingswindow.h"
#include "stallwick/core/startup.h"
#include "stallwick/smartcard/newsmartcardwindow.h"

#include <QDirIterator>

#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace ProgramDriver;

namespace {

const QString reader = QStringLiteral("ACS ACR39U ICC Reader 00 00");

QJsonObject errorFault(const char *method, const char *path, const char *code)
{
    return QJsonObject { { QStringLiteral("method"), QLatin1String(method) },
        { QStringLiteral("path"), QLatin1String(path) },
        { QStringLiteral("action"),
            QJsonObject { { QStringLiteral("type"), QStringLiteral("error") },
                { QStringLiteral("code"), QLatin1String(code) } } } };
}

// The form of type Form shown over the main window, once its animation ended;
// null when none was shown in time.
template<class Form> Form *shownForm()
{
    Form *form = nullptr;
    const bool shown = QTest::qWaitFor(
        [&form] {
            NewMainWindow *window = mainWindow();
            form = window ? window->findChild<Form *>() : nullptr;
            return form && form->isVisible() && form->mapTo(window, QPoint()).x() >= 0;
        },
        AnswerWait);
    if (!shown)
        return nullptr;
    QTest::qWait(400);
    return form;
}

}

class TestRussianProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void updateDialogThenSignIn();
    void settingsFromSignIn();
    void oneTimeCode();
    void logoutMessage();
    void mainWindowAndPointForms();
    void userFormKeepsEnglishKindInSettingsFile();
    void smartCardPage();
    void logoutFromSession();

private:
    // Signs the demo key operator in; the main window once it shows a page.
    NewMainWindow *signInToMainWindow();
    // Searches the list for that text; true once the point with that id shows.
    bool searchFor(const QString &text, int pointId);

    // A core controller started with the stored language "ru"; true once the
    // sign-in window shows.
    bool startCore();
    // Checks what the operator reads in the window and keeps a screenshot.
    void inspect(QWidget *window, const QString &name);
    // Runs step, then inspects the message titled title once it shows and
    // confirms it; its text, or a null text when it did not show.
    QString confirmMessage(
        const QString &title, const QString &screenshot, const std::function<void()> &step);

    TestHome home;
    DealerServer server;
    QScopedPointer<Core> core;
};

void TestRussianProgram::initTestCase()
{
    Startup::prepareApplication();
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    QVERIFY(QDir().mkpath(
        QStringLiteral(STALLWICK_SCREENSHOTS "/ru/") + QGuiApplication::platformName()));
}

void TestRussianProgram::init()
{
    QVERIFY(home.emptyHome());
    QVERIFY(QDir(home.configPath()).removeRecursively());
    server.control("POST", QStringLiteral("/reset"));
    pointAt(server);
    auto backend = std::make_shared<ESDK2::FakeBackend>(5);
    backend->addReader(reader);
    backend->insertCard(reader, std::make_shared<Acos3Card>());
    ESDK2::CardBackend::install(backend);
    QScopedPointer<QSettings> store(newStore());
    store->setValue(QStringLiteral("language"), QStringLiteral("ru"));
}

void TestRussianProgram::cleanup()
{
    core.reset();
    ESDK2::CardBackend::install(nullptr);
    QVERIFY(QTest::qWaitFor([] { return !loginWindow(); }, AnswerWait));
}

bool TestRussianProgram::startCore()
{
    core.reset(new Core);
    core->start();
    return QTest::qWaitFor([] { return loginWindow() != nullptr; }, AnswerWait);
}

void TestRussianProgram::inspect(QWidget *window, const QString &name)
{
    QVERIFY(QTest::qWaitForWindowExposed(window));
    WidgetTexts::settleLayouts();
    QVERIFY(window->grab().save(QStringLiteral(STALLWICK_SCREENSHOTS "/ru/%1/%2.png")
                                    .arg(QGuiApplication::platformName(), name)));
    const QStringList english = WidgetTexts::englishLeft(window);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1String(" | "))));
    const QStringList clipped = WidgetTexts::clipped(window);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1String(" | "))));
}

QString TestRussianProgram::confirmMessage(
    const QString &title, const QString &screenshot, const std::function<void()> &step)
{
    QString text;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        NewDialogWidget *dialog = dialogTitled(title);
        if (!dialog)
            return;
        poll.stop();
        inspect(dialog, screenshot);
        text = dialog->text();
        emit dialog->buttonClicked();
    });
    poll.start(50);
    step();
    if (!QTest::qWaitFor([&text] { return !text.isNull(); }, AnswerWait))
        return QString();
    return text;
}

void TestRussianProgram::updateDialogThenSignIn()
{
    QVERIFY(server.setUpdateFile(QStringLiteral("versions.xml"),
        "<versions><program version=\"3.16\"><url platform=\"windows\">"
        "http://downloads.example/stallwick.exe</url></program></versions>"));
    core.reset(new Core);
    core->start();
    NewDialogWidget *dialog = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&dialog] {
            return (dialog = dialogTitled(QStringLiteral("Проверка обновлений"))) != nullptr;
        },
        AnswerWait));
    QCOMPARE(dialog->buttonText(), QStringLiteral("Продолжить"));
    inspect(dialog, QStringLiteral("update"));
    QTest::mouseClick(
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);

    QVERIFY(QTest::qWaitFor([] { return loginWindow() != nullptr; }, AnswerWait));
    NewLoginWindow *window = loginWindow();
    QCOMPARE(window->headerWidget()->title(), QStringLiteral("Вход"));
    QCOMPARE(window->buttonText(), QStringLiteral("Войти"));
    inspect(window, QStringLiteral("signin"));
    window->setVerificationType(Account::Key);
    inspect(window, QStringLiteral("signin_key"));
}

void TestRussianProgram::settingsFromSignIn()
{
    QVERIFY(startCore());
    QTest::mouseClick(
        loginWindow()->findChild<QWidget *>(QStringLiteral("pushButtonSettings")), Qt::LeftButton);
    SettingsWindow *settings = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&settings] {
            return (settings = FrameDriver::visibleTopLevel<SettingsWindow>()) != nullptr;
        },
        AnswerWait));
    QCOMPARE(settings->headerWidget()->title(), QStringLiteral("Настройки"));
    inspect(settings, QStringLiteral("settings"));
    emit settings->closeClicked();
    QVERIFY(QTest::qWaitFor([] { return loginWindow() != nullptr; }, AnswerWait));
}

void TestRussianProgram::oneTimeCode()
{
    QVERIFY(startCore());
    fillSmsOperator(loginWindow(), QStringLiteral("smsoper"));
    QVERIFY(signIn(loginWindow(), QStringLiteral("demo-sms")));
    QVERIFY(QTest::qWaitFor(
        [] { return FrameDriver::visibleTopLevel<VerificationCodeWindow>() != nullptr; },
        AnswerWait));
    auto *codeWindow = FrameDriver::visibleTopLevel<VerificationCodeWindow>();
    QCOMPARE(codeWindow->headerWidget()->title(), QStringLiteral("Подтверждение номера"));
    QCOMPARE(codeWindow->buttonText(), QStringLiteral("Продолжить"));
    inspect(codeWindow, QStringLiteral("code"));

    // Closing the code window cancels the sign-in, which the sign-in window
    // reports in a message that waits for the operator.
    FrameDriver::Watchdog watchdog;
    const QString text = confirmMessage(QStringLiteral("Ошибка аутентификации"),
        QStringLiteral("signin_error"), [codeWindow] { emit codeWindow->closeClicked(); });
    QVERIFY(!watchdog.fired());
    QCOMPARE(text, QStringLiteral("Операция отменена пользователем"));
}

// The server ends the session while the operator signs in: the "Logout"
// message over the sign-in window.
void TestRussianProgram::logoutMessage()
{
    QVERIFY(rememberKeyOperator(home.homePath()));
    QVERIFY(startCore());
    server.addFault(errorFault("POST", "session", "SessionExpired"));

    QVERIFY(!confirmMessage(QStringLiteral("Завершение сеанса"), QStringLiteral("logout"), [] {
        QVERIFY(signIn(loginWindow(), QStringLiteral("demo-oper1")));
    }).isNull());
    QVERIFY(QTest::qWaitFor(
        [] { return loginWindow() && !loginWindow()->isWaitStateEnabled(); }, AnswerWait));
}

NewMainWindow *TestRussianProgram::signInToMainWindow()
{
    if (!rememberKeyOperator(home.homePath()) || !startCore()
        || !signIn(loginWindow(), QStringLiteral("demo-oper1")))
        return nullptr;
    const bool listed = QTest::qWaitFor(
        [] {
            NewMainWindow *window = mainWindow();
            auto *view = window ? window->findChild<PointListView *>() : nullptr;
            return view && !view->pointRows().isEmpty() && view->pointRows().first()->item();
        },
        AnswerWait);
    return listed ? mainWindow() : nullptr;
}

bool TestRussianProgram::searchFor(const QString &text, int pointId)
{
    auto *search = mainWindow()->findChild<QLineEdit *>(QStringLiteral("lineEditSearch"));
    search->setText(text);
    QTest::keyClick(search, Qt::Key_Return);
    return QTest::qWaitFor([pointId] { return rowOf(pointId) != nullptr; }, AnswerWait);
}

void TestRussianProgram::mainWindowAndPointForms()
{
    NewMainWindow *window = signInToMainWindow();
    QVERIFY(window);
    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("pushButtonAddPoint"))->text(),
        QStringLiteral("Создать точку"));
    inspect(window, QStringLiteral("main"));

    QTest::mouseClick(
        window->findChild<QPushButton *>(QStringLiteral("pushButtonAddPoint")), Qt::LeftButton);
    PointView *form = shownForm<PointView>();
    QVERIFY(form);
    QCOMPARE(form->headerWidget()->title(), QStringLiteral("Создание точки"));
    inspect(window, QStringLiteral("point_new"));
    emit form->closeClicked();
    QVERIFY(QTest::qWaitFor([window] { return !window->findChild<PointView *>(); }, AnswerWait));

    QVERIFY(searchFor(QStringLiteral("точка 132"), 132));
    PointItemListView *row = rowOf(132);
    emit row->openPointClicked(row->item());
    form = shownForm<PointView>();
    QVERIFY(form);
    QCOMPARE(form->headerWidget()->title(), QStringLiteral("Редактирование точки"));
    inspect(window, QStringLiteral("point_edit"));

    QTest::mouseClick(form->findChild<AbstractFieldView *>(QStringLiteral("fieldAddress"))
                          ->findChild<QToolButton *>(QStringLiteral("toolButtonEdit")),
        Qt::LeftButton);
    AddressView *address = shownForm<AddressView>();
    QVERIFY(address);
    QCOMPARE(address->headerWidget()->title(), QStringLiteral("Редактирование адреса"));
    inspect(window, QStringLiteral("address"));
}

// A user of a "Cashin" point created with its settings file: the form and
// the result in Russian, the file with the English kind name the point's
// software reads.
void TestRussianProgram::userFormKeepsEnglishKindInSettingsFile()
{
    NewMainWindow *window = signInToMainWindow();
    QVERIFY(window);
    QVERIFY(searchFor(QStringLiteral("точка 132"), 132));
    QTest::mouseClick(
        rowOf(132)->userList()->findChild<QPushButton *>(QStringLiteral("pushButtonAddUser")),
        Qt::LeftButton);
    UserView *form = shownForm<UserView>();
    QVERIFY(form);
    const auto set = [form](const char *field, const QVariant &value) {
        form->findChild<AbstractFieldView *>(QLatin1String(field))->setValue(value);
    };
    set("fieldLogin", QStringLiteral("kassa132"));
    set("fieldName", QStringLiteral("Анна Ли"));
    set("fieldSignatureType", QString::number(int(SignatureType::Pwd)));
    set("fieldPassword", QStringLiteral("Secret-7x"));
    set("fieldConfig", true);
    QCOMPARE(form->headerWidget()->title(), QStringLiteral("Добавление пользователя"));
    inspect(window, QStringLiteral("user_new"));

    const QString text = confirmMessage(QStringLiteral("Сохранение данных пользователя"),
        QStringLiteral("user_saved"), [form] { emit form->buttonClicked(); });
    QVERIFY2(
        text.contains(QStringLiteral("Файлы пользователя помещены в папку")), qPrintable(text));

    QStringList configs;
    QDirIterator files(home.homePath(), { QStringLiteral("settings.ini") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext())
        configs << files.next();
    QCOMPARE(configs.size(), 1);
    QSettings config(configs.first(), QSettings::IniFormat);
    QCOMPARE(config.value(QStringLiteral("point/type")).toString(), QStringLiteral("Cashin"));
    QCOMPARE(config.value(QStringLiteral("user/authType")).toString(), QStringLiteral("pwd"));
}

void TestRussianProgram::smartCardPage()
{
    NewMainWindow *window = signInToMainWindow();
    QVERIFY(window);
    auto *open = window->findChild<QToolButton *>(QStringLiteral("toolButtonOpenSmartCard"));
    QVERIFY(QTest::qWaitFor([open] { return open->isVisible(); }, AnswerWait));
    QTest::mouseClick(open, Qt::LeftButton);
    NewSmartCardWindow *page = shownForm<NewSmartCardWindow>();
    QVERIFY(page);
    QCOMPARE(page->headerWidget()->title(), QStringLiteral("Смарт-карты"));
    inspect(window, QStringLiteral("smartcard"));
}

// The server ends the session: the "Logout" message, then the sign-in.
void TestRussianProgram::logoutFromSession()
{
    NewMainWindow *window = signInToMainWindow();
    QVERIFY(window);
    server.addFault(errorFault("GET", "points", "SessionExpired"));
    auto *search = window->findChild<QLineEdit *>(QStringLiteral("lineEditSearch"));
    search->setText(QStringLiteral("Лента"));
    QVERIFY(!confirmMessage(
        QStringLiteral("Завершение сеанса"), QStringLiteral("logout_session"), [search] {
            QTest::keyClick(search, Qt::Key_Return);
        }).isNull());
    QVERIFY(QTest::qWaitFor([] { return loginWindow() != nullptr; }, AnswerWait));
    QCOMPARE(loginWindow()->headerWidget()->title(), QStringLiteral("Вход"));
}

QTEST_MAIN(TestRussianProgram)
#include "testrussianprogram.moc"
