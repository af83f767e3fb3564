// The core controller in this process against the local dealer server.

#include "filesizelimit.h"
#include "programdriver.h"

#include "stallwick/core/core.h"
#include "stallwick/core/startup.h"

#include "panelry/newdialogwidget.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QToolButton>

#include "stallwick/core/windows/settingswindow.h"
#include <QtTest>

#include <sys/stat.h>

using namespace ProgramDriver;

namespace {

// Returns an account for the server's seeded north dealer, verified by key, under the given login.
// It points at the server's own key file in place rather than at a copy in the home folder.
Account keyOperator(const QString &login)
{
    Account account;
    account.setNumber(QString::fromLatin1(DealerServer::NorthIden));
    account.setLogin(login);
    account.setKeyPath(DealerServer::operatorKeyPath());
    account.setVerificationType(Account::Key);
    return account;
}

// The file's device and inode: a file written whole again is a new file.
QPair<quint64, quint64> identityOf(const QString &path)
{
    struct stat status = {};
    // When stat fails, the result is the pair (0, 0). The caller checks for an inode other than
    // zero, which proves the file existed before the pair is used for comparison.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // If start-up rewrites the file, this pair changes even when the bytes come out equal, so
    // comparing it before and after catches any rewrite.
    return { quint64(status.st_dev), quint64(status.st_ino) };
}

// The settings window, opened from the sign-in window's header.
SettingsWindow *openSettingsWindow()
{
    // Needs a visible sign-in window, which startCore waits for. The settings button is found by
    // its object name and clicked as the operator would.
    QTest::mouseClick(loginWindow()->findChild<QToolButton *>(QStringLiteral("pushButtonSettings")),
        Qt::LeftButton);
    // Null when no settings window is showing yet, so the callers check it with QVERIFY.
    return FrameDriver::visibleTopLevel<SettingsWindow>();
}

// The settings window's button of a language.
QPushButton *languageButton(SettingsWindow *window, const QString &language)
{
    // A language button is recognized by its text alone, which is the language code such as "ru".
    // The first button with that text is returned.
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->text() == language)
            return button;
    }
    return nullptr;
}

// Describes a fault for the server's addFault: the next POST to path "session" is answered with an
// error that carries the given code and message, instead of a session.
QJsonObject signInFault(const QString &code, const QString &message)
{
    return QJsonObject { { QStringLiteral("method"), QStringLiteral("POST") },
        { QStringLiteral("path"), QStringLiteral("session") },
        { QStringLiteral("action"),
            QJsonObject { { QStringLiteral("type"), QStringLiteral("error") },
                { QStringLiteral("code"), code }, { QStringLiteral("message"), message } } } };
}

} // namespace

class TestCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rememberedAccountPreselected_data();
    void rememberedAccountPreselected();
    void accountCountFarAboveTheEntries();
    void lostActiveEntryPreselectsTheLast();
    void storedLanguageBeforeAnyWindow_data();
    void storedLanguageBeforeAnyWindow();
    void unknownLanguageStaysEnglishAndStored();
    void qtTextsInTheLanguage_data();
    void qtTextsInTheLanguage();
    void smsOperatorSendsUnsignedRequests();
    void storedProxyIsTheApplicationsProxy_data();
    void storedProxyIsTheApplicationsProxy();
    void savedProxyIsAppliedAndStored();
    void proxyPasswordKeptWhenTheKeyFileCannotBeWritten();
    void languageChosenInTheSettingsWindow();
    void settingsFileNotWritten_data();
    void settingsFileNotWritten();
    void signInNotRemembered();
    void caFileWithoutCertificateIsWarnedAbout();
    void oversizedCaFileIsLeftOut_data();
    void oversizedCaFileIsLeftOut();
    void sessionEndDuringSignInLeavesTheWindowEditable_data();
    void sessionEndDuringSignInLeavesTheWindowEditable();

private:
    // A core controller started against the server; true once the sign-in window shows.
    bool startCore();
    // Remembers count key operators, oper1 to operN. The value -2 removes the active index from
    // the store. Any other value is stored as given, even one out of range such as -1 or count.
    void writeAccounts(int count, int active);

    // The test home, the server and the core field serve the whole test case. The core is replaced
    // in each test and dropped in cleanup.
    TestHome home;
    DealerServer server;
    QScopedPointer<Core> core;
};

void TestCore::initTestCase()
{
    // Prepared once, before the server starts and before any core exists.
    Startup::prepareApplication();
    QVERIFY2(server.start(), qPrintable(server.errorText()));
}

void TestCore::init()
{
    // Each test starts with an empty home and no configuration folder, so no settings or accounts
    // carry over from the test before. pointAt must come after the removal, because it writes the
    // new settings into that folder.
    QVERIFY(home.emptyHome());
    QVERIFY(QDir(home.configPath()).removeRecursively());
    // Clears whatever the previous test left on the server, such as faults, issued codes and
    // logged requests.
    server.control("POST", QStringLiteral("/reset"));
    pointAt(server);
}

void TestCore::cleanup()
{
    // Deleting the core is expected to close its windows. The wait below makes sure no sign-in
    // window is left over for the next test's startCore to find.
    core.reset();
    QVERIFY(QTest::qWaitFor([] { return !loginWindow(); }, AnswerWait));
}

bool TestCore::startCore()
{
    // Any previous core is deleted before the new one is made, so only one is alive at a time.
    core.reset(new Core);
    core->start();
    // Polls for up to AnswerWait, 30 s, for a visible sign-in window.
    return QTest::qWaitFor([] { return loginWindow() != nullptr; }, AnswerWait);
}

void TestCore::writeAccounts(int count, int active)
{
    QScopedPointer<QSettings> store(newStore());
    AccountManager accounts(store.data());
    for (int i = 0; i < count; ++i)
        accounts.save(keyOperator(QStringLiteral("oper%1").arg(i + 1)));
    // -2 is the sentinel for no stored index. Every other value goes straight into users/active.
    if (active == -2)
        store->remove(QStringLiteral("users/active"));
    else
        store->setValue(QStringLiteral("users/active"), active);
}

void TestCore::rememberedAccountPreselected_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("active");
    QTest::addColumn<QString>("login");
    // With no accounts, nothing is preselected, so the login, number and key path are all empty.
    QTest::newRow("no accounts") << 0 << -2 << QString();
    // A missing, negative or too large index each fall back to the last account. With three
    // accounts, that is oper3.
    QTest::newRow("index absent") << 3 << -2 << "oper3";
    QTest::newRow("index -1") << 3 << -1 << "oper3";
    QTest::newRow("index = count") << 3 << 3 << "oper3";
    // Indices count from zero, so index 1 of 3 selects oper2.
    QTest::newRow("index 1 of 3") << 3 << 1 << "oper2";
    QTest::newRow("index 0 of 1") << 1 << 0 << "oper1";
}

void TestCore::rememberedAccountPreselected()
{
    QFETCH(int, count);
    QFETCH(int, active);
    QFETCH(QString, login);
    writeAccounts(count, active);
    QVERIFY(startCore());
    NewLoginWindow *window = loginWindow();
    QCOMPARE(window->login(), login);
    // The dealer number and key path come from the same remembered account, or stay empty when
    // there is none.
    QCOMPARE(window->number(), count ? QString::fromLatin1(DealerServer::NorthIden) : QString());
    QCOMPARE(window->keyPath(), count ? DealerServer::operatorKeyPath() : QString());
}

// A settings file that claims a billion remembered sign-ins: the sign-in
// window comes with the two that are there.
void TestCore::accountCountFarAboveTheEntries()
{
    // Two accounts with index 1 give oper2. Only the stored count is then raised to a billion.
    writeAccounts(2, 1);
    {
        QScopedPointer<QSettings> store(newStore());
        // users/size is the number of entries the store claims to hold.
        store->setValue(QStringLiteral("users/size"), 1000000000);
    }
    QVERIFY(startCore());
    QCOMPARE(loginWindow()->login(), QStringLiteral("oper2"));
}

// The entry used last is gone from a damaged settings file: the sign-in
// window comes with the last entry, not with the one after the gap.
void TestCore::lostActiveEntryPreselectsTheLast()
{
    // Five accounts with index 1 make oper2 the active one. Its entry lives under users/2, because
    // the store's array keys count from one.
    writeAccounts(5, 1);
    {
        QScopedPointer<QSettings> store(newStore());
        // Removes the active entry and leaves a gap between users/1 and users/3.
        store->remove(QStringLiteral("users/2"));
    }
    QVERIFY(startCore());
    QCOMPARE(loginWindow()->login(), QStringLiteral("oper5"));
}

// The translation is installed before the update check shows anything, and
// start-up does not write the stored language again.
void TestCore::storedLanguageBeforeAnyWindow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("checkTitle");
    QTest::addColumn<QString>("signInTitle");
    QTest::newRow("en") << "en" << "Check version" << "Sign in";
    QTest::newRow("ru") << "ru" << "Проверка обновлений" << "Вход";
}

void TestCore::storedLanguageBeforeAnyWindow()
{
    QFETCH(QString, language);
    QFETCH(QString, checkTitle);
    QFETCH(QString, signInTitle);
    {
        QScopedPointer<QSettings> store(newStore());
        store->setValue(QStringLiteral("language"), language);
    }
    writeAccounts(1, 0);
    // The server's update file lists a program version. The test expects the update check to show
    // its dialog exactly once during start.
    QVERIFY(server.setUpdateFile(QStringLiteral("versions.xml"),
        "<versions><program version=\"3.16\"><url platform=\"windows\">"
        "http://downloads.example/3.16.exe</url></program></versions>"));
    // The settings file's identity is taken after all the writes above and before the core starts.
    const QString path = QScopedPointer<QSettings>(newStore())->fileName();
    const auto stored = identityOf(path);
    QVERIFY(stored.second != 0);
    // The answerer must exist before startCore, because the update dialog shows while start-up
    // runs, in a nested loop. Its own 50 ms timer presses the dialog's button.
    DialogAnswerer answerer(checkTitle, QStringLiteral("checkversion_%1.png").arg(language));
    QVERIFY(startCore());
    QCOMPARE(answerer.answered, 1);
    QCOMPARE(loginWindow()->headerWidget()->title(), signInTitle);
    // Same device and inode: start-up did not write the settings file again.
    QCOMPARE(identityOf(path), stored);
    QVERIFY(saveScreenshot(loginWindow(), QStringLiteral("signin_%1.png").arg(language)));
}

// A language without a translation leaves the texts English; the stored
// choice is kept for a later version that has one.
void TestCore::unknownLanguageStaysEnglishAndStored()
{
    {
        QScopedPointer<QSettings> store(newStore());
        store->setValue(QStringLiteral("language"), QStringLiteral("de"));
    }
    QVERIFY(startCore());
    QCOMPARE(loginWindow()->headerWidget()->title(), QStringLiteral("Sign in"));
    core.reset();
    QScopedPointer<QSettings> store(newStore());
    // The unknown code "de" is still stored after the core is gone.
    QCOMPARE(store->value(QStringLiteral("language")).toString(), QStringLiteral("de"));
}

void TestCore::qtTextsInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("checkTitle");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("lookIn");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("en") << "en" << "Check version" << "Connection refused" << "Look in:"
                        << QStringList { "&Save", "Cancel" };
    QTest::newRow("ru") << "ru" << "Проверка обновлений" << "Отказано в соединении" << "Перейти к:"
                        << QStringList { "&Сохранить", "Отмена" };
}

// Qt's own texts come in the program's language: the network error of the
// update check and the file dialog of the key renewal, which opens over the
// sign-in window and can be used while that window waits.
void TestCore::qtTextsInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, checkTitle);
    QFETCH(QString, refused);
    QFETCH(QString, lookIn);
    QFETCH(QStringList, buttons);
    {
        QScopedPointer<QSettings> store(newStore());
        store->setValue(QStringLiteral("language"), language);
    }
    // The update host becomes port 1 on the local host, where the test expects the connection to
    // be refused. The check's dialog then ends with Qt's text for a refused connection.
    pointAt(server, QStringLiteral("127.0.0.1:1"));
    // Started without startCore, because no sign-in window is expected. The error dialog stays up
    // while the text is read.
    core.reset(new Core);
    core->start();
    QVERIFY(QTest::qWaitFor([&checkTitle] { return dialogTitled(checkTitle) != nullptr; }, AnswerWait));
    QVERIFY2(dialogTitled(checkTitle)->text().endsWith(refused), qPrintable(dialogTitled(checkTitle)->text()));
    // The first core is dropped with its error dialog still open. A second core is then started
    // against the server's own update host.
    core.reset();

    pointAt(server);
    writeAccounts(1, 0);
    QVERIFY(startCore());
    NewLoginWindow *window = loginWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    typeText(LoginWindowDriver::passwordEdit(window), QStringLiteral("demo-oper1"));
    // The file dialog waits in a nested loop: it is read and closed from a
    // timer of its own.
    bool enabled = false;
    bool overWindow = false;
    QString shownLookIn;
    QStringList shownButtons;
    QTimer answer;
    // Polls every 20 ms for the file dialog. On the first sighting it stops itself, which ends the
    // wait below, then records what it sees. reject() closes the dialog and returns from its
    // nested loop.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QFileDialog *dialog = FrameDriver::visibleTopLevel<QFileDialog>();
        if (!dialog)
            return;
        answer.stop();
        enabled = dialog->isEnabled();
        // The dialog counts as over the sign-in window when its frame contains that window's
        // centre.
        overWindow = dialog->frameGeometry().contains(window->frameGeometry().center());
        shownLookIn = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"))->text();
        for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
            shownButtons << button->text();
        dialog->reject();
    });
    answer.start(20);
    // Emits the signal that the key renewal button would.
    emit window->updateKeyClicked();
    QVERIFY(QTest::qWaitFor([&answer] { return !answer.isActive(); }, AnswerWait));
    QVERIFY(enabled);
    QVERIFY(overWindow);
    QCOMPARE(shownLookIn, lookIn);
    QCOMPARE(shownButtons, buttons);
    // Once the file dialog is cancelled, the sign-in window must leave its wait state.
    QVERIFY(QTest::qWaitFor([] { return loginWindow() && !loginWindow()->isWaitStateEnabled(); }, AnswerWait));
}

void TestCore::smsOperatorSendsUnsignedRequests()
{
    QVERIFY(startCore());
    // Marks the server's request log, so that only requests made from here on are examined.
    const int mark = server.requestMark();
    fillSmsOperator(loginWindow(), QStringLiteral("smsoper"));
    QVERIFY(signIn(loginWindow(), QStringLiteral("demo-sms")));
    QVERIFY(enterServerCode(server, QStringLiteral("smsoper")));
    // The address probe follows the sign-in.
    QList<QJsonObject> requests;
    // Polls until the last logged request is the address probe, with a path ending in
    // /LocationTypes.
    QVERIFY(QTest::qWaitFor(
        [&] {
            requests = server.requestsSince(mark);
            return !requests.isEmpty()
                && requests.last().value(QStringLiteral("path")).toString().endsWith(
                    QStringLiteral("/LocationTypes"));
        },
        AnswerWait));
    const QJsonObject probe = requests.last();
    // The server logs "absent" when a request carries no signature. The SMS operator has no key to
    // sign with.
    QCOMPARE(probe.value(QStringLiteral("signature")).toString(), QStringLiteral("absent"));
    QCOMPARE(probe.value(QStringLiteral("status")).toInt(), 200);

    QScopedPointer<QSettings> store(newStore());
    const QList<Account> accounts = AccountManager(store.data()).accounts();
    // The SMS sign-in is remembered as the only account, with its verification type kept.
    QCOMPARE(accounts.size(), 1);
    QCOMPARE(accounts.first().login(), QStringLiteral("smsoper"));
    QCOMPARE(accounts.first().verificationType(), int(Account::Sms));
}

void TestCore::storedProxyIsTheApplicationsProxy_data()
{
    QTest::addColumn<bool>("useProxy");
    QTest::addColumn<int>("type");
    QTest::newRow("proxy on") << true << int(QNetworkProxy::HttpProxy);
    QTest::newRow("proxy off, whatever the system has") << false << int(QNetworkProxy::NoProxy);
}

void TestCore::storedProxyIsTheApplicationsProxy()
{
    QFETCH(bool, useProxy);
    QFETCH(int, type);
    // The fields are, in order: use the proxy, host, port, user and password.
    ProxySettings proxy { useProxy, QStringLiteral("proxy.example"), 3128,
        QStringLiteral("proxyuser"), QStringLiteral("proxy-pass") };
    {
        QScopedPointer<QSettings> store(newStore());
        Settings(store.data(), nullptr).setProxy(proxy);
    }
    // Another HTTP proxy is set beforehand, so the test shows that start replaces it. With the
    // stored proxy off, the result is NoProxy, not the proxy set here.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("system.example"), 8080));
    QVERIFY(startCore());
    const QNetworkProxy applied = QNetworkProxy::applicationProxy();
    QCOMPARE(int(applied.type()), type);
    if (useProxy) {
        QCOMPARE(applied.hostName(), proxy.host);
        QCOMPARE(int(applied.port()), proxy.port);
        QCOMPARE(applied.user(), proxy.user);
        QCOMPARE(applied.password(), proxy.password);
    }
    // Set back so that later tests run without a proxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// "Save" in the settings window applies the proxy at once and stores it.
void TestCore::savedProxyIsAppliedAndStored()
{
    QVERIFY(startCore());
    SettingsWindow *window = openSettingsWindow();
    QVERIFY(window);
    window->setProxySettings(ProxySettings { true, QStringLiteral("127.0.0.1"), 3128,
        QStringLiteral("u"), QStringLiteral("p") });
    // "pushButton" is the window's Save button. Its click applies the proxy at once.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::HttpProxy);
    QCOMPARE(QNetworkProxy::applicationProxy().port(), quint16(3128));
    // Disabled after saving, since nothing is left unsaved.
    QVERIFY(!window->findChild<QPushButton *>(QStringLiteral("pushButton"))->isEnabled());
    QScopedPointer<QSettings> store(newStore());
    QCOMPARE(Settings(store.data(), nullptr).proxy().host, QStringLiteral("127.0.0.1"));
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// A folder in place of the key file that protects the proxy password: "Save"
// says that the password cannot be saved, the new proxy holds for this run,
// and the settings stored before, password included, are still there once
// the key file is back.
void TestCore::proxyPasswordKeptWhenTheKeyFileCannotBeWritten()
{
    const ProxySettings stored { true, QStringLiteral("proxy.example"), 3128,
        QStringLiteral("proxyuser"), QStringLiteral("first-pass") };
    QString keyFile;
    {
        QScopedPointer<QSettings> store(newStore());
        Settings settings(store.data(), nullptr);
        // Saving the first proxy writes the key file. Its path is kept to break that file and
        // later restore it.
        QCOMPARE(settings.setProxy(stored), Settings::ProxySave::Saved);
        keyFile = settings.secretKeyFilePath();
    }
    const QByteArray key = readFileBytes(keyFile);
    // The key file holds 32 bytes. They are kept so that the same key can be put back.
    QCOMPARE(key.size(), 32);
    QVERIFY(QFile::remove(keyFile));
    // A folder of the same name makes any write of the key file fail.
    QVERIFY(QDir().mkdir(keyFile));

    QVERIFY(startCore());
    SettingsWindow *window = openSettingsWindow();
    QVERIFY(window);
    window->setProxySettings(ProxySettings { true, QStringLiteral("127.0.0.1"), 3129,
        QStringLiteral("other"), QStringLiteral("second-pass") });
    // Made before the click, because the message dialog runs its nested loop inside the click. The
    // answer count is therefore final right after the click.
    DialogAnswerer answerer(
        QStringLiteral("Settings not saved"), QStringLiteral("settings_not_saved.png"));
    QPushButton *save = window->findChild<QPushButton *>(QStringLiteral("pushButton"));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(answerer.answered, 1);
    QVERIFY2(answerer.text.contains(keyFile), qPrintable(answerer.text));
    // The message names the key file but must not show the new password.
    QVERIFY(!answerer.text.contains(QStringLiteral("second-pass")));
    QCOMPARE(answerer.format, Qt::PlainText);
    // Save stays enabled, because the new settings remain unsaved.
    QVERIFY(save->isEnabled());
    // The new proxy's port is applied for this run even though it was not stored.
    QCOMPARE(QNetworkProxy::applicationProxy().port(), quint16(3129));
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    core.reset();

    // With the folder gone and the same 32 bytes back, the stored password can be read again and
    // compared below.
    QVERIFY(QDir().rmdir(keyFile));
    QFile restored(keyFile);
    QVERIFY(restored.open(QIODevice::WriteOnly));
    QCOMPARE(restored.write(key), qint64(key.size()));
    restored.close();
    QScopedPointer<QSettings> store(newStore());
    const ProxySettings kept = Settings(store.data(), nullptr).proxy();
    QCOMPARE(kept.host, stored.host);
    QCOMPARE(kept.port, stored.port);
    QCOMPARE(kept.password, stored.password);
}

// A language button translates the open windows at once and is stored.
void TestCore::languageChosenInTheSettingsWindow()
{
    QVERIFY(startCore());
    SettingsWindow *window = openSettingsWindow();
    QVERIFY(window);
    QPushButton *russian = languageButton(window, QStringLiteral("ru"));
    QVERIFY(russian);
    QTest::mouseClick(russian, Qt::LeftButton);
    // Polls, since the window's texts may change only once events are processed.
    QTRY_COMPARE(window->headerWidget()->title(), QStringLiteral("Настройки"));
    emit window->closeClicked();
    QTRY_VERIFY(loginWindow());
    QTRY_COMPARE(loginWindow()->headerWidget()->title(), QStringLiteral("Вход"));
    QScopedPointer<QSettings> store(newStore());
    QCOMPARE(store->value(QStringLiteral("language")).toString(), QStringLiteral("ru"));
    // Qt's own texts follow the choice too. The Russian translation of the file dialog's label is
    // installed application-wide.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Перейти к:"));
    core.reset();
    // English again for the tests that follow, Qt's texts too.
    QScopedPointer<Core> english(new Core);
    // The translations are application-wide and outlive the core, so a new core loads English
    // again. Without this, the tests that follow would see Russian texts.
    english->loadLanguage(QStringLiteral("en"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

void TestCore::settingsFileNotWritten_data()
{
    QTest::addColumn<bool>("language");
    QTest::newRow("proxy saved, writes cut") << false;
    QTest::newRow("language chosen, nothing written") << true;
}

// Writes that stop past a file size limit, as on a full disk: "Save" or a
// language button says that the settings are not saved and why, the new ones
// hold for this run, the file keeps what it held, and a settings window
// opened later shows what it holds.
void TestCore::settingsFileNotWritten()
{
    QFETCH(bool, language);
    QVERIFY(startCore());
    const QString path = QScopedPointer<QSettings>(newStore())->fileName();
    const QByteArray before = readFileBytes(path);
    SettingsWindow *window = openSettingsWindow();
    QVERIFY(window);
    QPushButton *russian = languageButton(window, QStringLiteral("ru"));
    QVERIFY(russian);
    QPushButton *save = window->findChild<QPushButton *>(QStringLiteral("pushButton"));
    if (!language)
        window->setProxySettings(ProxySettings { true, QStringLiteral("127.0.0.1"), 3129,
            QStringLiteral("other"), QStringLiteral("second-pass") });

    // In the proxy row, the limit is the file's present size, so a save that would grow the file
    // is cut off. In the language row, the limit is zero, so nothing is written at all.
    FileSizeLimit limit(language ? 0 : before.size());
    QVERIFY(limit.isActive());
    DialogAnswerer answerer(
        language ? QStringLiteral("Настройки не сохранены") : QStringLiteral("Settings not saved"),
        language ? QStringLiteral("settings_file_not_saved_ru.png")
                 : QStringLiteral("settings_file_not_saved.png"));
    // The limit is lifted as soon as the dialog is seen. onAnswer runs before the screenshot, so
    // the picture can still be saved and the later checks can write files.
    answerer.onAnswer = [&limit] { limit.lift(); };
    QTest::mouseClick(language ? russian : save, Qt::LeftButton);
    // Polls, because the dialog may show only after the click has returned.
    QTRY_COMPARE(answerer.answered, 1);
    QVERIFY2(answerer.text.contains(path), qPrintable(answerer.text));
    QVERIFY(!answerer.text.contains(QStringLiteral("second-pass")));
    QCOMPARE(answerer.format, Qt::PlainText);
    // The file has exactly the bytes it had before the click.
    QCOMPARE(readFileBytes(path), before);
    // Only the proxy row leaves an unsaved change in the form. A language button leaves none, so
    // Save stays disabled there.
    QCOMPARE(save->isEnabled(), !language);
    if (!language)
        QCOMPARE(QNetworkProxy::applicationProxy().port(), quint16(3129));
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // A window made now reads the stored settings: the proxy off and English checked, as nothing
    // new was written.
    QScopedPointer<SettingsWindow> later(core->createSettingsWindow());
    QCOMPARE(later->proxySettings().useProxy, false);
    QVERIFY(languageButton(later.data(), QStringLiteral("en"))->isChecked());
    later.reset();
    core.reset();
    // Deleting the core does not write the settings held for this run.
    QCOMPARE(readFileBytes(path), before);
    // English again for the tests that follow.
    QScopedPointer<Core> english(new Core);
    english->loadLanguage(QStringLiteral("en"));
}

// A sign-in that cannot be remembered, as on a full disk: the operator is
// told once, the session goes on, and the sign-ins remembered before stay.
void TestCore::signInNotRemembered()
{
    writeAccounts(1, 0);
    QVERIFY(startCore());
    const QString path = QScopedPointer<QSettings>(newStore())->fileName();
    const QByteArray before = readFileBytes(path);
    // A zero limit makes every attempt to remember the sign-in fail.
    FileSizeLimit limit(0);
    QVERIFY(limit.isActive());
    DialogAnswerer answerer(QStringLiteral("Sign-in not remembered"), QStringLiteral("signin_not_remembered.png"));
    answerer.onAnswer = [&limit] { limit.lift(); };
    QVERIFY(signIn(loginWindow(), QStringLiteral("demo-oper1")));
    // The session still reaches the main window, showing its first page.
    QVERIFY(QTest::qWaitFor(mainWindowAtFirstPage, AnswerWait));
    // Told exactly once, even though the sign-in goes on.
    QCOMPARE(answerer.answered, 1);
    QVERIFY2(answerer.text.contains(path), qPrintable(answerer.text));
    QCOMPARE(answerer.format, Qt::PlainText);
    // The account remembered before is still in the file, unchanged byte for byte.
    QCOMPARE(readFileBytes(path), before);
}

void TestCore::caFileWithoutCertificateIsWarnedAbout()
{
    const QString notACertificate = home.homePath() + QStringLiteral("/ca.pem");
    {
        QFile file(notACertificate);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a certificate\n");
        QScopedPointer<QSettings> store(newStore());
        Settings(store.data(), nullptr).setCaCertificatesFile(notACertificate);
    }
    // The warning is expected while the core is constructed, before start(). It is then not
    // reported as unexpected output.
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("No certificate found in the CA certificates file ") + notACertificate));
    core.reset(new Core);
}

// A file of certificate authorities is read up to 4 MiB; a larger one, here
// the server's certificate followed by zeros up to the size, is not read at
// all but left out with a line in the log.
void TestCore::oversizedCaFileIsLeftOut_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("used");
    QTest::newRow("4 MiB") << qint64(4 * 1024 * 1024) << true;
    QTest::newRow("4 MiB and one byte") << qint64(4 * 1024 * 1024 + 1) << false;
    QTest::newRow("1 GiB, sparse") << (qint64(1) << 30) << false;
}

void TestCore::oversizedCaFileIsLeftOut()
{
    QFETCH(qint64, size);
    QFETCH(bool, used);
    const QString caFile = home.homePath() + QStringLiteral("/ca.pem");
    // The copy starts with the server's certificate. resize() then pads it with zeros up to the
    // row's size, for example to 4 MiB and one byte.
    QVERIFY(QFile::copy(server.caFile(), caFile));
    {
        QFile file(caFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(size));
        QScopedPointer<QSettings> store(newStore());
        Settings(store.data(), nullptr).setCaCertificatesFile(caFile);
    }
    // The number of certificates the server's file holds. A used file adds exactly this many to
    // the trusted set.
    const int inTheFile = QSslCertificate::fromPath(server.caFile()).size();
    QVERIFY(inTheFile > 0);
    // Counted before the core exists, since the core reads the CA file when it is constructed.
    const int trustedBefore = QSslConfiguration::defaultConfiguration().caCertificates().size();
    core.reset(new Core);
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates().size(),
        trustedBefore + (used ? inTheFile : 0));
    // The log line is expected only when the file was left out.
    const QByteArray log = readFileBytes(DataFolder().logFilePath());
    QCOMPARE(log.contains("The CA certificates file " + QFile::encodeName(caFile)
                 + " is larger than 4 MiB and is not used"),
        !used);
}

// The client reports the end of a session while the operator signs in: the
// "Logout" message, then the sign-in window editable again.
void TestCore::sessionEndDuringSignInLeavesTheWindowEditable_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("screenshot");
    QTest::newRow("session expired")
        << "SessionExpired" << "The session has expired" << "logout_signin.png";
    QTest::newRow("operator blocked") << "UserInactive" << "Оператор заблокирован" << QString();
    // The markup must come out as literal text in the Logout message, which the plain-text format
    // check confirms.
    QTest::newRow("markup in the server's text")
        << "SessionExpired" << "<b>Bye</b> <a href=\"http://evil.example\">here</a>"
        << "logout_markup.png";
}

void TestCore::sessionEndDuringSignInLeavesTheWindowEditable()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, screenshot);
    writeAccounts(1, 0);
    QVERIFY(startCore());
    // The next sign-in request gets the fault instead of a session.
    server.addFault(signInFault(code, message));
    DialogAnswerer answerer(QStringLiteral("Logout"), screenshot);
    QVERIFY(signIn(loginWindow(), QStringLiteral("demo-oper1")));
    // First the Logout dialog is answered, then the window's wait state is awaited.
    QVERIFY(QTest::qWaitFor([&] { return answerer.answered > 0; }, AnswerWait));
    QVERIFY(QTest::qWaitFor(
        [] { return loginWindow() && !loginWindow()->isWaitStateEnabled(); }, AnswerWait));
    QCOMPARE(answerer.answered, 1);
    QCOMPARE(answerer.text, message);
    QCOMPARE(answerer.format, Qt::PlainText);
    // No second sign-in window is opened for the new attempt.
    QCOMPARE(FrameDriver::countTopLevels<NewLoginWindow>(), 1);
    QVERIFY(loginWindow()->isEnabled());
}

QTEST_MAIN(TestCore)
#include "testcore.moc"
