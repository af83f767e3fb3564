// The files written through QSettings on a full disk: a small tmpfs, filled
// until a few KiB or none are left, holds the home and the configuration
// folder. Every write either fails and leaves its file as it was, or succeeds
// and the file holds it all; no file is ever emptied or cut. Mounting needs
// root; elsewhere the test reports itself skipped.

#include "stallwick/core/storage/accountmanager.h"
#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/programidentity.h"
#include "stallwick/core/storage/settings.h"
#include "stallwick/core/storage/userconfig.h"
#include "sampleuser.h"
#include "settingswriterrun.h"
#include "smallfilesystem.h"
#include "testhome.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTextCodec>

namespace {

Account keyOperator(const QString &login)
{
    Account account;
    account.setNumber(QStringLiteral("1000001001"));
    account.setLogin(login);
    account.setKeyPath(QStringLiteral("/keys/agent_") + login + QStringLiteral(".private.key"));
    account.setVerificationType(Account::Key);
    return account;
}

ProxySettings proxyOn(const QString &host)
{
    return ProxySettings { true, host, 3128, QStringLiteral("dealer"), QStringLiteral("Pr0xy") };
}

QByteArray windows1251(const QString &text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

}

class TestSettingsFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void userConfig_data();
    void userConfig();
    void programSettings_data();
    void programSettings();
    void fullMemoryFolder();

private:
    void addRooms();

    SmallFileSystem disk { "512k" };
};

// The settings store finds its folder once, at its first use: the home and
// the configuration folder are set before.
void TestSettingsFullDisk::initTestCase()
{
    if (!disk.whyNot().isEmpty())
        QSKIP(qPrintable(disk.whyNot()));
    qputenv("HOME", QFile::encodeName(disk.filePath(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.filePath(QStringLiteral("config"))));
}

void TestSettingsFullDisk::init()
{
    QVERIFY(disk.makeRoom());
    for (const char *folder : { "home", "config" }) {
        QDir dir(disk.filePath(QLatin1String(folder)));
        QVERIFY(dir.removeRecursively() && dir.mkpath(QStringLiteral(".")));
    }
}

void TestSettingsFullDisk::cleanupTestCase()
{
    QVERIFY(disk.makeRoom());
}

void TestSettingsFullDisk::addRooms()
{
    QTest::addColumn<int>("room");
    for (int kib : { 0, 4, 8, 12, 16, 20, 24 })
        QTest::addRow("%d KiB left", kib) << kib * 1024;
}

void TestSettingsFullDisk::userConfig_data()
{
    addRooms();
}

// A user's settings.ini written again with a new password.
void TestSettingsFullDisk::userConfig()
{
    QFETCH(int, room);
    const QString path
        = DataFolder().keysFolderPath() + QStringLiteral("/p105_Kafe_Ryabina/uop7_Anna_Li/settings.ini");
    SampleUser sample;
    QVERIFY(writeUserConfig(&sample.user, "p.key", "s.key", path));
    const QByteArray before = readFileBytes(path);
    QByteArray changed = before;
    changed.replace(windows1251(QStringLiteral("Секрет 1")), windows1251(QStringLiteral("Секрет 2")));
    QVERIFY(changed != before);

    QVERIFY(disk.leaveRoom(room));
    sample.user.password()->setValue(QStringLiteral("Секрет 2"));
    const bool written = writeUserConfig(&sample.user, "p.key", "s.key", path);
    if (room == 0)
        QVERIFY(!written);
    QCOMPARE(readFileBytes(path), written ? changed : before);
    QCOMPARE(modeOf(path), ownerOnly());
    QCOMPARE(QFileInfo(path).absoluteDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "settings.ini" });
}

void TestSettingsFullDisk::programSettings_data()
{
    addRooms();
}

// The language, the proxy and a remembered sign-in changed on a full disk:
// the program believes what the file holds, and the store's own sync, on an
// event and at its end, writes nothing behind it.
void TestSettingsFullDisk::programSettings()
{
    QFETCH(int, room);
    QString path;
    bool language = false;
    bool proxy = false;
    bool account = false;
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope,
            ProgramIdentity::organizationName(), ProgramIdentity::settingsName());
        path = store.fileName();
        Settings settings(&store, nullptr);
        AccountManager accounts(&store);
        QVERIFY(settings.setLanguage(QStringLiteral("en")));
        QCOMPARE(settings.setProxy(proxyOn(QStringLiteral("first.example"))), Settings::ProxySave::Saved);
        QVERIFY(accounts.save(keyOperator(QStringLiteral("oper1"))));

        QVERIFY(disk.leaveRoom(room));
        language = settings.setLanguage(QStringLiteral("ru"));
        proxy = settings.setProxy(proxyOn(QStringLiteral("second.example"))) == Settings::ProxySave::Saved;
        account = accounts.save(keyOperator(QStringLiteral("oper2")));
        if (room == 0)
            QVERIFY(!language && !proxy && !account);
        QCOMPARE(settings.language(), QLatin1String(language ? "ru" : "en"));
        QCOMPARE(settings.proxy().host, QLatin1String(proxy ? "second.example" : "first.example"));
        QCOMPARE(accounts.accounts().size(), account ? 2 : 1);
        QCoreApplication::processEvents();
    }

    const QByteArray file = readFileBytes(path);
    QVERIFY2(file.contains(language ? "\nlanguage=ru\n" : "\nlanguage=en\n"), file.constData());
    QVERIFY2(file.contains(proxy ? "\nhost=second.example\n" : "\nhost=first.example\n"), file.constData());
    QVERIFY2(file.contains("\n1\\truelogin=oper1\n"), file.constData());
    QCOMPARE(file.contains("\n2\\truelogin=oper2\n"), account);
    QVERIFY(file.endsWith('\n'));
    QCOMPARE(modeOf(path), ownerOnly());
}

// A run of the program whose memory folder (/dev/shm, in a mount namespace of
// its own) is full: its changes are drafted beside the settings file, and
// nothing of the drafts stays there.
void TestSettingsFullDisk::fullMemoryFolder()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("cannot run here: unshare (util-linux) is missing");
    QString path;
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope,
            ProgramIdentity::organizationName(), ProgramIdentity::settingsName());
        path = store.fileName();
        QVERIFY(Settings(&store, nullptr).setLanguage(QStringLiteral("en")));
    }
    SettingsWriterRun run;
    run.launcher = QStringList { QStringLiteral("unshare"), QStringLiteral("--mount"),
        QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
        QStringLiteral("-c"),
        QStringLiteral("mount -t tmpfs -o size=4k tmpfs /dev/shm"
                       " && ! head -c 65536 /dev/zero > /dev/shm/filler 2> /dev/null"
                       " && exec \"$0\"") };
    QVERIFY(run.start());
    QCOMPARE(run.ask("language ru"), QByteArray("saved"));
    QCOMPARE(run.ask("remember 1000001001 oper1 key"), QByteArray("saved"));
    QVERIFY(run.finish());

    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
        ProgramIdentity::organizationName(), ProgramIdentity::settingsName());
    QCOMPARE(Settings(&store, nullptr).language(), QStringLiteral("ru"));
    QCOMPARE(AccountManager(&store).accounts().size(), 1);
    const QDir folder = QFileInfo(path).absoluteDir();
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QFileInfo(path).fileName() });
}

QTEST_GUILESS_MAIN(TestSettingsFullDisk)
#include "testsettingsfulldisk.moc"
