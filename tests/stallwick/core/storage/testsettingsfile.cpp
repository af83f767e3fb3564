#include "stallwick/core/storage/settingsfile.h"

#include "filesizelimit.h"
#include "settingswriterrun.h"
#include "stallwick/core/storage/programidentity.h"
#include "testhome.h"

#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One file step of a run under the file fault library, as its step log tells.
struct Step
{
    long number = 0;
    QByteArray what;
    QString path;
};

QList<Step> stepsIn(const QString &log)
{
    QList<Step> steps;
    for (const QByteArray &line : readFileBytes(log).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 3)
            steps.append({ fields.at(0).toLong(), fields.at(1),
                QFile::decodeName(line.mid(fields.at(0).size() + fields.at(1).size() + 2)) });
    }
    return steps;
}

// The first step that the rule picks; a step numbered 0 when none does.
Step firstStep(const QList<Step> &steps, const std::function<bool(const Step &)> &rule)
{
    for (const Step &step : steps) {
        if (rule(step))
            return step;
    }
    return {};
}

// The file fault library preloaded for every file step of a run, with its
// step log at log and, when given, its setting name at step.
QProcessEnvironment faultyIo(const QString &log, const QString &name = QString(), long step = 0)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULTYIO_LIBRARY));
    environment.insert(QStringLiteral("FAULTYIO_ROOT"), QStringLiteral("/"));
    environment.insert(QStringLiteral("FAULTYIO_STEP_LOG"), log);
    if (!name.isEmpty())
        environment.insert(name, QString::number(step));
    return environment;
}

std::unique_ptr<QSettings> openStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
        ProgramIdentity::organizationName(), ProgramIdentity::settingsName());
}

SettingsChange setting(const QString &key, const QVariant &value)
{
    return [key, value](QSettings &file) { file.setValue(key, value); };
}

// The inode of a file: a file written again is a new one.
ino_t inodeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

}

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cutDraftLeavesTheFile_data();
    void cutDraftLeavesTheFile();
    void valuesHeldLeaveTheFile();
    void emptyLockFile_data();
    void emptyLockFile();
    void anotherRunsChangeMeanwhile_data();
    void anotherRunsChangeMeanwhile();
    void leftoversOfAnEndedRun();
    void liveScratchOfAnotherRunStays();

private:
    QString filePath() const { return home.homePath() + QStringLiteral("/settings.ini"); }
    QString stepLog() const;
    // The first step that rule picks of those a writer run makes to set the
    // language on the store as it is; numbered 0 when there is none.
    Step stepOfLanguageChange(
        const QByteArray &language, const std::function<bool(const Step &)> &rule);
    static bool hasFaultyIo();

    TestHome home;
};

void TestSettingsFile::init()
{
    QVERIFY(home.emptyHome());
    QVERIFY(QDir(home.configPath()).removeRecursively());
}

bool TestSettingsFile::hasFaultyIo()
{
    return QFileInfo(QStringLiteral(FAULTYIO_LIBRARY)).isFile();
}

void TestSettingsFile::cutDraftLeavesTheFile_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<int>("cut");

    for (const QByteArray &codec : { QByteArray(), QByteArray("Windows-1251") }) {
        const QByteArray page = codec.isEmpty() ? QByteArray("escaped") : codec;
        QTest::addRow("%s, the last line's end", page.constData()) << codec << 1;
        QTest::addRow("%s, within the last line", page.constData()) << codec << 5;
        // 0: as many bytes as the last line has.
        QTest::addRow("%s, the whole last line", page.constData()) << codec << 0;
    }
}

// Writes that stop short of the changed file's end, as on a full disk, where
// QSettings reports success: the change fails and the file stays as it was.
void TestSettingsFile::cutDraftLeavesTheFile()
{
    QFETCH(QByteArray, codec);
    QFETCH(int, cut);
    // Far longer than a lock file, which is written under the same limit.
    const QByteArray before
        = "[point]\naddress=\"Tver,Lenina,5\"\nid=105\nname=Kiosk at the station\n"
          "serial=A1-0042-7781\ntype=Cashin\n\n"
          "[user]\nauthType=rsa_sha512\nkeyPrivate=uop7_Anna.private.key\n"
          "keyPublic=uop7_Anna.public.key\nlogin=op7\nname=Anna\n";
    const SettingsChange change = [](QSettings &file) {
        file.setValue(
            QStringLiteral("user/password"), QStringLiteral("Секрет, long enough to cut"));
    };
    const QString reference = home.homePath() + QStringLiteral("/reference.ini");
    for (const QString &path : { reference, filePath() }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    }
    const char *page = codec.isEmpty() ? nullptr : codec.constData();
    QVERIFY(updateSettingsFile(reference, page, change));
    const QByteArray whole = readFileBytes(reference);
    const QByteArray secret = codec.isEmpty() ? QByteArray("\\x421\\x435\\x43a\\x440\\x435\\x442")
                                              : QByteArray("\xd1\xe5\xea\xf0\xe5\xf2");
    QVERIFY(whole.endsWith("\npassword=\"" + secret + ", long enough to cut\"\n"));
    const int lastLine = whole.size() - whole.lastIndexOf('\n', whole.size() - 2) - 1;
    const int cutBytes = cut > 0 ? cut : lastLine;

    bool written = true;
    {
        FileSizeLimit limit(rlim_t(whole.size() - cutBytes));
        QVERIFY(limit.isActive());
        written = updateSettingsFile(filePath(), page, change);
    }
    QVERIFY(!written);
    QCOMPARE(readFileBytes(filePath()), before);
    QVERIFY(updateSettingsFile(filePath(), page, change));
    QCOMPARE(readFileBytes(filePath()), whole);
}

// A change that sets the values the file holds writes nothing: the file stays
// the same file, made owner-only.
void TestSettingsFile::valuesHeldLeaveTheFile()
{
    QVERIFY(updateSettingsFile(
        filePath(), nullptr, setting(QStringLiteral("proxy/host"), "proxy.example")));
    QVERIFY(QFile::setPermissions(
        filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    const ino_t before = inodeOf(filePath());
    QVERIFY(updateSettingsFile(
        filePath(), nullptr, setting(QStringLiteral("proxy/host"), "proxy.example")));
    QCOMPARE(inodeOf(filePath()), before);
    QCOMPARE(modeOf(filePath()), ownerOnly());
    QVERIFY(updateSettingsFile(
        filePath(), nullptr, setting(QStringLiteral("proxy/host"), "other.example")));
    QVERIFY(inodeOf(filePath()) != before);
}

void TestSettingsFile::emptyLockFile_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("saved");

    QTest::newRow("left a moment ago by a run that ended") << 0 << false << true;
    QTest::newRow("left an hour ago") << 3600 << false << true;
    QTest::newRow("held by a run that has not written it yet") << 3600 << true << false;
}

// A run that ended between creating the lock file and writing its process id
// into it leaves the lock file empty; the next change goes ahead. A run that
// holds the lock file keeps it, written or not.
void TestSettingsFile::emptyLockFile()
{
    QFETCH(int, age);
    QFETCH(bool, held);
    QFETCH(bool, saved);
    auto store = openStore();
    QVERIFY(updateSettingsStore(*store, setting(QStringLiteral("language"), "en")));
    const QString lockPath = store->fileName() + QStringLiteral(".lock");
    {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QVERIFY(lock.setFileTime(
            QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
    }
    const int holder = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(holder >= 0);
    if (held)
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);

    QCOMPARE(updateSettingsStore(*store, setting(QStringLiteral("language"), "ru")), saved);
    ::close(holder);
    QCOMPARE(currentStore(*store).value(QStringLiteral("language")).toString(),
        QLatin1String(saved ? "ru" : "en"));
    QCOMPARE(openStore()->value(QStringLiteral("language")).toString(),
        QLatin1String(saved ? "ru" : "en"));
    QCOMPARE(QFileInfo::exists(lockPath), held);
}

QString TestSettingsFile::stepLog() const
{
    return home.homePath() + QStringLiteral("/steps.log");
}

// A writer run let go to its end, on a store put back as it was after it, so
// that the next run makes the same steps.
Step TestSettingsFile::stepOfLanguageChange(
    const QByteArray &language, const std::function<bool(const Step &)> &rule)
{
    QFile::remove(stepLog());
    const QString storePath = openStore()->fileName();
    const QByteArray before = readFileBytes(storePath);
    SettingsWriterRun run;
    if (!run.start(faultyIo(stepLog())) || run.ask("language " + language) != "saved"
        || !run.finish())
        return {};
    const Step found = firstStep(stepsIn(stepLog()), rule);
    QFile::remove(stepLog());
    QFile file(storePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(before) != before.size())
        return {};
    return found;
}

void TestSettingsFile::anotherRunsChangeMeanwhile_data()
{
    QTest::addColumn<QByteArray>("otherChange");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("proxyHost");

    QTest::newRow("another key") << QByteArray("proxy other.example") << "ru"
                                 << "other.example";
    QTest::newRow("the same key") << QByteArray("language de") << "de"
                                  << "proxy.example";
}

// One run stops just after it let go of the lock, another changes the file,
// the first goes on: its change was saved whole, as it says, whatever the
// other did after it.
void TestSettingsFile::anotherRunsChangeMeanwhile()
{
    QFETCH(QByteArray, otherChange);
    if (!hasFaultyIo())
        QSKIP("The file fault library is not built");
    QVERIFY(updateSettingsStore(*openStore(), [](QSettings &file) {
        file.setValue(QStringLiteral("language"), QStringLiteral("en"));
        file.setValue(QStringLiteral("proxy/host"), QStringLiteral("proxy.example"));
    }));
    const QString lockPath = openStore()->fileName() + QStringLiteral(".lock");
    const Step unlock = stepOfLanguageChange("ru",
        [&lockPath](const Step &step) { return step.what == "unlink" && step.path == lockPath; });
    QVERIFY(unlock.number > 0);

    SettingsWriterRun first;
    QVERIFY(first.start(faultyIo(stepLog(), QStringLiteral("FAULTYIO_STOP_AFTER"), unlock.number)));
    first.send("language ru");
    QTRY_VERIFY(first.isStopped());
    SettingsWriterRun second;
    QVERIFY(second.start());
    QCOMPARE(second.ask(otherChange), QByteArray("saved"));
    first.continueRun();
    QCOMPARE(first.answer(), QByteArray("saved"));
    QVERIFY(first.finish() && second.finish());
    const auto store = openStore();
    QTEST(store->value(QStringLiteral("language")).toString(), "language");
    QTEST(store->value(QStringLiteral("proxy/host")).toString(), "proxyHost");
}

// A run ended in the middle of a change, its copy of the file drafted: the
// copy, with the secrets of the file, goes at the next change of that file,
// and only of that file.
void TestSettingsFile::leftoversOfAnEndedRun()
{
    if (!hasFaultyIo())
        QSKIP("The file fault library is not built");
    QVERIFY(updateSettingsStore(
        *openStore(), setting(QStringLiteral("proxy/pwd"), "kept in the copy")));
    const Step draftLock = stepOfLanguageChange(
        "ru", [](const Step &step) { return step.path.endsWith(QLatin1String("/draft.lock")); });
    QVERIFY(draftLock.number > 0);

    SettingsWriterRun ended;
    QVERIFY(ended.start(faultyIo(stepLog(), QStringLiteral("FAULTYIO_KILL_AT"), draftLock.number)));
    ended.send("language ru");
    QVERIFY(ended.wasKilled());
    const QString scratch = QFileInfo(stepsIn(stepLog()).constLast().path).absolutePath();
    // In memory it would outlast the test's home, should the test fail.
    const auto removeScratch = qScopeGuard([&scratch] { QDir(scratch).removeRecursively(); });
    QVERIFY(readFileBytes(scratch + QStringLiteral("/draft")).contains("kept in the copy"));

    QVERIFY(updateSettingsFile(filePath(), nullptr, setting(QStringLiteral("point/id"), 105)));
    QVERIFY(QFileInfo::exists(scratch));
    const auto store = openStore();
    QVERIFY(updateSettingsStore(*store, setting(QStringLiteral("language"), "de")));
    QVERIFY(!QFileInfo::exists(scratch));
    QCOMPARE(
        currentStore(*store).value(QStringLiteral("language")).toString(), QStringLiteral("de"));
    QCOMPARE(currentStore(*store).value(QStringLiteral("proxy/pwd")).toString(),
        QStringLiteral("kept in the copy"));
}

// A run stopped in the middle of a change holds the lock: a change of the
// same file by another run waits for it and gives up, leaving the live run's
// scratch folder, and the live run goes on to its end.
void TestSettingsFile::liveScratchOfAnotherRunStays()
{
    if (!hasFaultyIo())
        QSKIP("The file fault library is not built");
    QVERIFY(updateSettingsStore(*openStore(), setting(QStringLiteral("language"), "en")));
    const Step draftLock = stepOfLanguageChange(
        "ru", [](const Step &step) { return step.path.endsWith(QLatin1String("/draft.lock")); });
    QVERIFY(draftLock.number > 0);

    SettingsWriterRun live;
    QVERIFY(
        live.start(faultyIo(stepLog(), QStringLiteral("FAULTYIO_STOP_AFTER"), draftLock.number)));
    live.send("language ru");
    QTRY_VERIFY(live.isStopped());
    const QString scratch = QFileInfo(stepsIn(stepLog()).constLast().path).absolutePath();
    const auto removeScratch = qScopeGuard([&scratch] { QDir(scratch).removeRecursively(); });
    QVERIFY(QFileInfo::exists(scratch + QStringLiteral("/draft")));
    QVERIFY(!updateSettingsStore(*openStore(), setting(QStringLiteral("language"), "de")));
    QVERIFY(QFileInfo::exists(scratch + QStringLiteral("/draft")));
    live.continueRun();
    QCOMPARE(live.answer(), QByteArray("saved"));
    QVERIFY(live.finish());
    QCOMPARE(openStore()->value(QStringLiteral("language")).toString(), QStringLiteral("ru"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "testsettingsfile.moc"
