#include "stallwick/core/windows/processwindow.h"
#include "stallwick/core/storage/settings.h"
#include "stallwick/core/windows/settingswindow.h"

#include "panelry/abstractmaketfieldview.h"
#include "panelry/checkboxfieldview.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"

#include "framedriver.h"
#include "testhome.h"
#include "typing.h"
#include "windowlook.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

enum Field { UseProxy, Host, Port, User, Password };

// The field views in the order the window shows them.
AbstractFieldView *fieldOf(SettingsWindow &window, Field field)
{
    const char *captions[] = { "Use proxy", "Host", "Port", "User", "Password" };
    const auto fields = window.findChildren<AbstractFieldView *>();
    for (AbstractFieldView *view : fields) {
        if (view->maket()->caption() == QLatin1String(captions[field]))
            return view;
    }
    return nullptr;
}

const QString ProxyPassword = QStringLiteral(" Pr0xy s3cret ");

QLineEdit *editorOf(SettingsWindow &window, Field field)
{
    return fieldOf(window, field)->findChild<QLineEdit *>();
}

QCheckBox *useProxyBox(SettingsWindow &window)
{
    return fieldOf(window, UseProxy)->findChild<QCheckBox *>();
}

QPushButton *saveButton(SettingsWindow &window)
{
    return window.findChild<QPushButton *>(QStringLiteral("pushButton"));
}

QPushButton *languageButton(SettingsWindow &window, const QString &code)
{
    const auto buttons = window.findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == code)
            return button;
    }
    return nullptr;
}

void typeInto(QLineEdit *editor, const QString &text)
{
    editor->clear();
    typeText(editor, text);
}

// What the program's controller does with a settings window: fill it from
// the store, and store and reset it on "Save".
class StoreFixture
{
public:
    StoreFixture() { reopen(); }

    void reopen()
    {
        settings.reset();
        store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
            QStringLiteral("Fenwary"), QStringLiteral("Fenwary Stallwick"));
        settings = std::make_unique<Settings>(store.get(), nullptr);
    }

    std::unique_ptr<SettingsWindow> openWindow()
    {
        auto window = std::make_unique<SettingsWindow>();
        window->setLanguages({ QStringLiteral("en"), QStringLiteral("ru") }, settings->language());
        window->setProxySettings(settings->proxy());
        window->resetFields();
        SettingsWindow *sender = window.get();
        QObject::connect(sender, &SettingsWindow::saveButtonClicked, sender, [this, sender] {
            settings->setProxy(sender->proxySettings());
            sender->resetFields();
        });
        return window;
    }

    std::unique_ptr<QSettings> store;
    std::unique_ptr<Settings> settings;
};

} // namespace

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensUnchanged();
    void useProxyTickedThenUnticked();
    void readsFields_data();
    void readsFields();
    void savedValuesComeBack();
    void languageButtons_data();
    void languageButtons();
    void processWindow();
    void screenshots();
    void endsWithItsButton();
    void saveFailureBelongsToTheWindow_data();
    void saveFailureBelongsToTheWindow();

private:
    TestHome home;
};

void TestSettingsWindow::initTestCase()
{
    QVERIFY(home.isValid());
    WindowLook::apply();
}

void TestSettingsWindow::init()
{
    QVERIFY(home.emptyHome());
    QDir(home.configPath()).removeRecursively();
}

void TestSettingsWindow::opensUnchanged()
{
    StoreFixture core;
    auto window = core.openWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QVERIFY(!saveButton(*window)->isEnabled());
    QCOMPARE(saveButton(*window)->text(), QStringLiteral("Save"));
    QCOMPARE(window->headerWidget()->title(), QStringLiteral("Settings"));
    QVERIFY(!useProxyBox(*window)->isChecked());
    for (Field field : { Host, Port, User, Password }) {
        QVERIFY(!editorOf(*window, field)->isEnabled());
        QVERIFY(editorOf(*window, field)->text().isEmpty());
    }
    QVERIFY(useProxyBox(*window)->hasFocus());
    QCOMPARE(window->minimumWidth(), 700);
}

void TestSettingsWindow::useProxyTickedThenUnticked()
{
    StoreFixture core;
    auto window = core.openWindow();
    window->show();

    QTest::mouseClick(useProxyBox(*window), Qt::LeftButton);
    QVERIFY(saveButton(*window)->isEnabled());
    for (Field field : { Host, Port, User, Password })
        QVERIFY(editorOf(*window, field)->isEnabled());

    QTest::mouseClick(useProxyBox(*window), Qt::LeftButton);
    QVERIFY(!saveButton(*window)->isEnabled());
    for (Field field : { Host, Port, User, Password })
        QVERIFY(!editorOf(*window, field)->isEnabled());

    // A host typed while ticked is still something to save once unticked;
    // typed back, it is not.
    QTest::mouseClick(useProxyBox(*window), Qt::LeftButton);
    QTest::keyClicks(editorOf(*window, Host), QStringLiteral("x"));
    QTest::mouseClick(useProxyBox(*window), Qt::LeftButton);
    QVERIFY(saveButton(*window)->isEnabled());
    QTest::mouseClick(useProxyBox(*window), Qt::LeftButton);
    QTest::keyClick(editorOf(*window, Host), Qt::Key_Backspace);
    QTest::mouseClick(useProxyBox(*window), Qt::LeftButton);
    QVERIFY(!saveButton(*window)->isEnabled());
}

void TestSettingsWindow::readsFields_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expectedHost");
    QTest::addColumn<int>("expectedPort");

    QTest::newRow("plain") << "proxy.test"
                           << "3128"
                           << "pw"
                           << "proxy.test" << 3128;
    QTest::newRow("blanks around host and port") << "  proxy.test "
                                                 << " 8080 "
                                                 << "pw"
                                                 << "proxy.test" << 8080;
    QTest::newRow("password as typed") << "h"
                                       << "1" << ProxyPassword << "h" << 1;
    QTest::newRow("highest port") << "h"
                                  << "65535"
                                  << "pw"
                                  << "h" << 65535;
    QTest::newRow("letter in the port") << "h"
                                        << "80a"
                                        << "pw"
                                        << "h" << 0;
    QTest::newRow("port above 65535") << "h"
                                      << "70000"
                                      << "pw"
                                      << "h" << 0;
    QTest::newRow("port that wraps to 80") << "h"
                                           << "65616"
                                           << "pw"
                                           << "h" << 0;
    QTest::newRow("negative port") << "h"
                                   << "-1"
                                   << "pw"
                                   << "h" << 0;
    QTest::newRow("port 0") << "h"
                            << "0"
                            << "pw"
                            << "h" << 0;
    QTest::newRow("hex port") << "h"
                              << "0x50"
                              << "pw"
                              << "h" << 0;
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "" << 0;
}

void TestSettingsWindow::readsFields()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, password);
    QFETCH(QString, expectedHost);
    QFETCH(int, expectedPort);

    StoreFixture core;
    auto window = core.openWindow();
    window->show();
    QTest::mouseClick(useProxyBox(*window), Qt::LeftButton);
    typeInto(editorOf(*window, Host), host);
    typeInto(editorOf(*window, Port), port);
    typeInto(editorOf(*window, User), QStringLiteral("Иван"));
    typeInto(editorOf(*window, Password), password);

    const ProxySettings proxy = window->proxySettings();
    QVERIFY(proxy.useProxy);
    QCOMPARE(proxy.host, expectedHost);
    QCOMPARE(proxy.port, expectedPort);
    QCOMPARE(proxy.user, QStringLiteral("Иван"));
    QCOMPARE(proxy.password, password);
}

void TestSettingsWindow::savedValuesComeBack()
{
    StoreFixture core;
    {
        auto window = core.openWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::mouseClick(useProxyBox(*window), Qt::LeftButton);
        typeInto(editorOf(*window, Host), QStringLiteral("127.0.0.1"));
        typeInto(editorOf(*window, Port), QStringLiteral("3128"));
        typeInto(editorOf(*window, User), QStringLiteral("dealer"));
        typeInto(editorOf(*window, Password), ProxyPassword);
        QVERIFY(saveButton(*window)->isEnabled());
        QTest::mouseClick(saveButton(*window), Qt::LeftButton);
        QVERIFY(!saveButton(*window)->isEnabled());
        QVERIFY(useProxyBox(*window)->hasFocus());
    }
    core.store->sync();
    core.reopen();

    auto window = core.openWindow();
    QVERIFY(useProxyBox(*window)->isChecked());
    QCOMPARE(editorOf(*window, Host)->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(editorOf(*window, Port)->text(), QStringLiteral("3128"));
    QCOMPARE(editorOf(*window, User)->text(), QStringLiteral("dealer"));
    QCOMPARE(editorOf(*window, Password)->text(), ProxyPassword);
    QCOMPARE(editorOf(*window, Password)->echoMode(), QLineEdit::Password);
    QVERIFY(editorOf(*window, Host)->isEnabled());
    QVERIFY(!saveButton(*window)->isEnabled());

    QDirIterator files(home.configPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        const QByteArray bytes = readFileBytes(files.next());
        QVERIFY2(!bytes.contains(ProxyPassword.trimmed().toUtf8()), qPrintable(files.filePath()));
        ++read;
    }
    QVERIFY(read > 0);
}

void TestSettingsWindow::languageButtons_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("checkedBefore");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("the checked one sends nothing") << "en"
                                                   << "en"
                                                   << "en" << QStringList();
    QTest::newRow("the other one sends its code") << "en"
                                                  << "ru"
                                                  << "en" << QStringList { "ru" };
    QTest::newRow("stored in another case") << "RU"
                                            << "en"
                                            << "ru" << QStringList { "en" };
    QTest::newRow("stored language without a button") << "de"
                                                      << "ru"
                                                      << "" << QStringList { "ru" };
}

void TestSettingsWindow::languageButtons()
{
    QFETCH(QString, current);
    QFETCH(QString, clicked);
    QFETCH(QString, checkedBefore);
    QFETCH(QStringList, sent);

    SettingsWindow window;
    QSignalSpy languages(&window, &SettingsWindow::languageChanged);
    window.setLanguages({ QStringLiteral("en"), QStringLiteral("ru") }, current);
    window.show();
    QVERIFY(languages.isEmpty());
    QWidget *frame = window.findChild<QWidget *>(QStringLiteral("LanguageGroupButtonFrame"));
    QVERIFY(frame);
    QCOMPARE(window.headerWidget()->widget(), frame);
    for (const QString &code : { QStringLiteral("en"), QStringLiteral("ru") }) {
        QPushButton *button = languageButton(window, code);
        QVERIFY(button);
        QCOMPARE(button->isChecked(), code == checkedBefore);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }

    QTest::mouseClick(languageButton(window, clicked), Qt::LeftButton);
    QStringList codes;
    for (const QList<QVariant> &emission : qAsConst(languages))
        codes.append(emission.at(0).toString());
    QCOMPARE(codes, sent);
    QVERIFY(languageButton(window, clicked)->isChecked());
}

void TestSettingsWindow::processWindow()
{
    ProcessWindow window;
    QSignalSpy closes(&window, &NewBaseWidget::closeClicked);
    window.headerWidget()->setTitle(QStringLiteral("Loading"));
    window.setText(QStringLiteral("Loading dealer data"));
    window.setWaitStateEnabled(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(!window.headerWidget()->isCloseButtonVisible());
    QVERIFY(!window.isButtonEnabled());
    QVERIFY(!window.leftButtonIsVisible());
    QVERIFY(!window.rightButtonIsVisible());
    QVERIFY(!window.pixmap().isNull());
    QCOMPARE(window.minimumWidth(), 650);
    window.setWaitStateEnabled(false);
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(closes.isEmpty());
    window.setWaitStateEnabled(true);
    QVERIFY(WindowLook::saveScreenshot(&window, QStringLiteral("signin_processwindow")));
}

void TestSettingsWindow::screenshots()
{
    StoreFixture core;
    ProxySettings proxy;
    proxy.useProxy = true;
    proxy.host = QStringLiteral("proxy.dealer.test");
    proxy.port = 3128;
    proxy.user = QStringLiteral("dealer");
    proxy.password = QStringLiteral("secret");
    core.settings->setProxy(proxy);
    auto window = core.openWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    typeInto(editorOf(*window, Port), QStringLiteral("3129"));
    QVERIFY(WindowLook::saveScreenshot(window.get(), QStringLiteral("signin_settingswindow")));
}

// The sign-in shows the settings in place of its own window, long after
// they were made: the window ends with "Save", whatever its fields asked for
// before they were shown.
void TestSettingsWindow::endsWithItsButton()
{
    StoreFixture core;
    auto window = core.openWindow();
    NewBaseWidget signIn;
    signIn.setMinimumWidth(700);
    signIn.show();
    QVERIFY(QTest::qWaitForWindowExposed(&signIn));
    signIn.hide();
    window->move(signIn.pos());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QPushButton *save = saveButton(*window);
    QTRY_COMPARE(save->mapTo(window.get(), QPoint(0, save->height())).y(), window->height());
}

void TestSettingsWindow::saveFailureBelongsToTheWindow_data()
{
    QTest::addColumn<bool>("otherWindowActive");
    QTest::addColumn<bool>("settingsFile");
    QTest::newRow("key file, no window active") << false << false;
    QTest::newRow("key file, another window active") << true << false;
    QTest::newRow("settings file, another window active") << true << true;
}

// The message opens over the settings, whichever window is active.
void TestSettingsWindow::saveFailureBelongsToTheWindow()
{
    QFETCH(bool, otherWindowActive);
    QFETCH(bool, settingsFile);
    StoreFixture core;
    auto window = core.openWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget other;
    QVERIFY(FrameDriver::makeActive(otherWindowActive ? &other : nullptr));
    FrameDriver::OwnedMessage message;
    FrameDriver::Watchdog watchdog;
    FrameDriver::noteOwnerOfNext<NewDialogWidget>(&message);
    if (settingsFile)
        window->showFileFailure(QStringLiteral("/nowhere/settings.conf"));
    else
        window->showSaveFailure(QStringLiteral("/nowhere/proxy.key"));
    QCOMPARE(message.title, QStringLiteral("Settings not saved"));
    QCOMPARE(message.owner.data(), window.get());
    QVERIFY(!watchdog.fired());
}

QTEST_MAIN(TestSettingsWindow)
#include "testsettingswindow.moc"
