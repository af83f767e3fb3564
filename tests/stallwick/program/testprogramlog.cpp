// The program's log, written by a separate process as each program run does.

#include "logwriterrun.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 MaximumSize = 10485760;

// The environment of a writer under locale, or with none set when it is empty.
QProcessEnvironment environmentWithLocale(const QString &locale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES" })
        environment.remove(QLatin1String(name));
    if (!locale.isEmpty())
        environment.insert(QStringLiteral("LC_ALL"), locale);
    return environment;
}

bool sameFile(const QString &one, const QString &other)
{
    struct stat first = {};
    struct stat second = {};
    return ::stat(QFile::encodeName(one).constData(), &first) == 0
        && ::stat(QFile::encodeName(other).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestProgramLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void lineLayoutAndLevel_data();
    void lineLayoutAndLevel();
    void appendsAcrossRuns();
    void missingFolderIsMadeOwnerOnly();
    void rolloverKeepsThreeBackups();
    void rolloverByAnotherRunIsFollowed_data();
    void rolloverByAnotherRunIsFollowed();
    void runsAtTheLimitRollOverOnce();
    void runNearTheLimitCountsTheLinesOfOthers();
    void logFilesAreOwnerOnly_data();
    void logFilesAreOwnerOnly();
    void configurationFilesAreIgnored();
    void linksAreNeverFollowed_data();
    void linksAreNeverFollowed();
    void failedWritesDropTheLine_data();
    void failedWritesDropTheLine();

private:
    // Runs the log writer with the given lines in workingFolder (the home by default).
    bool runWriter(const QStringList &lines, const QString &workingFolder = QString(),
        const QProcessEnvironment &extra = QProcessEnvironment());
    // A log.txt of size bytes in the data folder, made with the folder.
    bool makeLogOfSize(qint64 size) const
    {
        QFile current(logPath());
        return QDir().mkpath(dataFolder()) && current.open(QIODevice::WriteOnly)
            && current.resize(size);
    }
    QString dataFolder() const { return home.homePath() + QStringLiteral("/Stallwick"); }
    QString logPath(const QString &suffix = QString()) const
    {
        return dataFolder() + QStringLiteral("/log.txt") + suffix;
    }

    TestHome home;
    QByteArray writerOutput;
};

// Files are made readable to all unless the program says otherwise.
void TestProgramLog::initTestCase()
{
    ::umask(022);
}

void TestProgramLog::init()
{
    QVERIFY(home.emptyHome());
}

bool TestProgramLog::runWriter(
    const QStringList &lines, const QString &workingFolder, const QProcessEnvironment &extra)
{
    LogWriterRun writer;
    writer.workingFolder = workingFolder.isEmpty() ? home.homePath() : workingFolder;
    writer.environment.insert(extra);
    const bool finished = writer.run(lines);
    writerOutput = writer.output;
    return finished;
}

void TestProgramLog::lineLayoutAndLevel_data()
{
    QTest::addColumn<QString>("locale");

    QTest::newRow("no locale set") << QString();
    QTest::newRow("C") << "C";
    QTest::newRow("C.UTF-8") << "C.UTF-8";
}

// The log is UTF-8 whatever the locale of the program.
void TestProgramLog::lineLayoutAndLevel()
{
    QFETCH(QString, locale);

    LogWriterRun writer;
    writer.workingFolder = home.homePath();
    writer.environment = environmentWithLocale(locale);
    QVERIFY2(writer.run({ QStringLiteral("I:first line"), QStringLiteral("D:a debug line"),
                 QStringLiteral("I:Строка по-русски") }),
        writer.output.constData());
    const QStringList lines
        = QString::fromUtf8(readFileBytes(logPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QRegularExpression layout(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[[^\]]+\] INFO  Client - first line$)"));
    QVERIFY2(layout.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).endsWith(QStringLiteral("INFO  Client - Строка по-русски")),
        qPrintable(lines.at(1)));
}

void TestProgramLog::appendsAcrossRuns()
{
    QVERIFY(runWriter({ QStringLiteral("I:run one") }));
    QVERIFY(runWriter({ QStringLiteral("I:run two") }));
    const QByteArray log = readFileBytes(logPath());
    QVERIFY(log.contains("run one"));
    QVERIFY(log.indexOf("run two") > log.indexOf("run one"));
}

void TestProgramLog::missingFolderIsMadeOwnerOnly()
{
    QVERIFY(!QFile::exists(dataFolder()));
    QVERIFY(runWriter({ QStringLiteral("I:hello") }));
    QCOMPARE(modeOf(dataFolder()), ownerOnlyFolder());
    QVERIFY(QFile::exists(logPath()));
}

// A log just under its limit rolls over once the limit is passed: the backups
// move down one place and the oldest is dropped, never a fourth.
void TestProgramLog::rolloverKeepsThreeBackups()
{
    QVERIFY(makeLogOfSize(MaximumSize - 10));
    for (const char *backup : { ".1", ".2", ".3" })
        QVERIFY(writeFile(logPath(QLatin1String(backup)), backup));

    QVERIFY(runWriter({ QStringLiteral("I:passes the limit"), QStringLiteral("I:after rollover") }));
    QVERIFY(readFileBytes(logPath()).contains("after rollover"));
    QVERIFY(QFileInfo(logPath(QStringLiteral(".1"))).size() > MaximumSize);
    QCOMPARE(readFileBytes(logPath(QStringLiteral(".2"))), QByteArray(".1"));
    QCOMPARE(readFileBytes(logPath(QStringLiteral(".3"))), QByteArray(".2"));
    QVERIFY(!QFile::exists(logPath(QStringLiteral(".4"))));

    QVERIFY(runWriter({ QStringLiteral("X:%1").arg(MaximumSize), QStringLiteral("I:second rollover") }));
    QVERIFY(readFileBytes(logPath()).contains("second rollover"));
    QVERIFY(readFileBytes(logPath(QStringLiteral(".1"))).contains("after rollover"));
    QVERIFY(QFileInfo(logPath(QStringLiteral(".2"))).size() > MaximumSize);
    QCOMPARE(readFileBytes(logPath(QStringLiteral(".3"))), QByteArray(".1"));
    QVERIFY(!QFile::exists(logPath(QStringLiteral(".4"))));
}

void TestProgramLog::rolloverByAnotherRunIsFollowed_data()
{
    QTest::addColumn<qint64>("logSize");
    QTest::addColumn<QStringList>("otherLines");
    QTest::addColumn<int>("pause");

    QTest::newRow("both at the limit")
        << MaximumSize - 10 << QStringList { "I:the other run" } << 0;
    // The first run's own lines leave the file far from the limit: it finds
    // the new file once a while has passed.
    QTest::newRow("the first far from the limit, a while later") << qint64(0)
        << QStringList { QStringLiteral("X:%1").arg(MaximumSize), "I:the other run" } << 1500;
}

// Two runs at once: what one rolls over, the other does not roll over again;
// it goes on in the new log.txt.
void TestProgramLog::rolloverByAnotherRunIsFollowed()
{
    QFETCH(qint64, logSize);
    QFETCH(QStringList, otherLines);
    QFETCH(int, pause);
    QVERIFY(makeLogOfSize(logSize));

    LogWriterRun first;
    first.workingFolder = home.homePath();
    first.atPause = [&] {
        QVERIFY(runWriter(otherLines));
        QThread::msleep(pause);
    };
    QVERIFY2(first.run({ QStringLiteral("I:before the other run"), QStringLiteral("P:"),
                 QStringLiteral("I:after the other run") }),
        first.output.constData());
    const QByteArray log = readFileBytes(logPath());
    const int otherRun = log.indexOf("INFO  Client - the other run");
    QVERIFY(otherRun >= 0);
    QVERIFY(log.indexOf("after the other run") > otherRun);
    QVERIFY(readFileBytes(logPath(QStringLiteral(".1"))).contains("before the other run"));
    QVERIFY(!QFile::exists(logPath(QStringLiteral(".2"))));
}

// Two runs that pass the limit at the same moment roll the log over once
// between them: the full file becomes ".1" whole, the older backups move down
// one place, and every line of both runs is in ".1" or in the new file. Round
// after round, since the two meet at the limit only now and then.
void TestProgramLog::runsAtTheLimitRollOverOnce()
{
    constexpr int rounds = 60;
    constexpr int linesPerRun = 250;
    constexpr int lineLength = 1000;
    QStringList lines { QStringLiteral("P:") };
    for (int index = 0; index < linesPerRun; ++index)
        lines << QStringLiteral("X:%1").arg(lineLength);
    const QByteArray line = " INFO  Client - " + QByteArray(lineLength, 'x') + "\n";
    for (int round = 0; round < rounds; ++round) {
        QVERIFY(home.emptyHome());
        QVERIFY(makeLogOfSize(MaximumSize - 200 * 1024));
        QVERIFY(writeFile(logPath(QStringLiteral(".1")), "one"));
        QVERIFY(writeFile(logPath(QStringLiteral(".2")), "two"));

        LogWriterRun first;
        LogWriterRun second;
        for (LogWriterRun *writer : { &first, &second }) {
            writer->workingFolder = home.homePath();
            writer->start(lines);
        }
        first.waitForPause();
        second.waitForPause();
        first.resume();
        second.resume();
        QVERIFY2(first.finish(), first.output.constData());
        QVERIFY2(second.finish(), second.output.constData());

        const QByteArray full = readFileBytes(logPath(QStringLiteral(".1")));
        const QByteArray current = readFileBytes(logPath());
        QVERIFY2(full.size() >= MaximumSize, qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY(full.endsWith(line));
        QCOMPARE(readFileBytes(logPath(QStringLiteral(".2"))), QByteArray("one"));
        QCOMPARE(readFileBytes(logPath(QStringLiteral(".3"))), QByteArray("two"));
        QCOMPARE(full.count(line) + current.count(line), 2 * linesPerRun);
    }
}

// A run near the limit looks at the file before each line: what another run
// wrote meanwhile, short of rolling the file over itself, is counted, and the
// file that passed the limit by it is rolled over before the next line.
void TestProgramLog::runNearTheLimitCountsTheLinesOfOthers()
{
    QVERIFY(makeLogOfSize(MaximumSize - 32 * 1024));

    LogWriterRun first;
    first.workingFolder = home.homePath();
    first.atPause = [this] { QVERIFY(runWriter({ QStringLiteral("X:65536") })); };
    QVERIFY2(first.run({ QStringLiteral("I:before the other run"), QStringLiteral("P:"),
                 QStringLiteral("I:after the other run") }),
        first.output.constData());
    const QByteArray full = readFileBytes(logPath(QStringLiteral(".1")));
    QVERIFY(full.contains("before the other run"));
    QVERIFY(full.contains(QByteArray(65536, 'x')));
    const QList<QByteArray> lines = readFileBytes(logPath()).split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().endsWith(" INFO  Client - after the other run"), lines.first().constData());
}

void TestProgramLog::logFilesAreOwnerOnly_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<qint64>("existingSize");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("first run") << QStringList() << qint64(0) << QStringList { "I:first" }
                               << QStringList { "log.txt" };
    QTest::newRow("files of an earlier run readable to all")
        << QStringList { "", ".1", ".2", ".3" } << qint64(10) << QStringList { "I:next run" }
        << QStringList { "log.txt", "log.txt.1", "log.txt.2", "log.txt.3" };
    QTest::newRow("rollover") << QStringList { "", ".1" } << MaximumSize - 10
                              << QStringList { "I:passes the limit", "I:after rollover" }
                              << QStringList { "log.txt", "log.txt.1", "log.txt.2" };
}

// The log and its backups are the owner's alone, whoever else may read the
// data folder.
void TestProgramLog::logFilesAreOwnerOnly()
{
    QFETCH(QStringList, existing);
    QFETCH(qint64, existingSize);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, files);

    QVERIFY(QDir().mkpath(dataFolder()));
    QVERIFY(QFile::setPermissions(
        dataFolder(), ownerOnlyFolder() | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QFileDevice::Permissions readableToAll
        = ownerOnly() | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const QString &suffix : existing) {
        QFile file(logPath(suffix));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(suffix.isEmpty() ? existingSize : 10));
        file.close();
        QCOMPARE(modeOf(logPath(suffix)), readableToAll);
    }
    QVERIFY(runWriter(lines));
    QCOMPARE(QDir(dataFolder()).entryList({ QStringLiteral("log.txt*") }, QDir::Files, QDir::Name),
        files);
    for (const QString &name : files)
        QVERIFY2(modeOf(dataFolder() + QLatin1Char('/') + name) == ownerOnly(), qPrintable(name));
}

// Neither a log4cxx.properties in the working folder nor LOG4CXX_CONFIGURATION
// adds an appender or a level.
void TestProgramLog::configurationFilesAreIgnored()
{
    const QString work = home.homePath() + QStringLiteral("/work");
    QVERIFY(QDir().mkpath(work));
    const QByteArray properties = "log4j.rootLogger=DEBUG, file, console\n"
                                  "log4j.logger.Client=DEBUG\n"
                                  "log4j.appender.file=org.apache.log4j.FileAppender\n"
                                  "log4j.appender.file.File=%1\n"
                                  "log4j.appender.file.layout=org.apache.log4j.SimpleLayout\n"
                                  "log4j.appender.console=org.apache.log4j.ConsoleAppender\n"
                                  "log4j.appender.console.layout=org.apache.log4j.SimpleLayout\n";
    QVERIFY(writeFile(work + QStringLiteral("/log4cxx.properties"),
        QByteArray(properties).replace("%1", QFile::encodeName(work + QStringLiteral("/cwd.log")))));
    const QString named = home.homePath() + QStringLiteral("/named.properties");
    QVERIFY(writeFile(named,
        QByteArray(properties).replace("%1", QFile::encodeName(work + QStringLiteral("/named.log")))));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("LOG4CXX_CONFIGURATION"), named);

    QVERIFY(runWriter({ QStringLiteral("I:only here"), QStringLiteral("D:never anywhere") }, work, extra));
    QVERIFY(!QFile::exists(work + QStringLiteral("/cwd.log")));
    QVERIFY(!QFile::exists(work + QStringLiteral("/named.log")));
    QVERIFY2(!writerOutput.contains("only here"), writerOutput.constData());
    const QByteArray log = readFileBytes(logPath());
    QCOMPARE(log.count("only here"), 1);
    QVERIFY(!log.contains("never anywhere"));
}

// A link in place of the log or of a backup, symbolic or hard (a second name
// of a file of the user), there from the start or put there while the program
// runs: nothing is written through it, it is neither moved nor removed, and
// the file it names keeps its content and mode or, when missing, stays
// missing. The program goes on and says so once.
void TestProgramLog::linksAreNeverFollowed_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("hard");
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<bool>("whileRunning");
    QTest::addColumn<qint64>("logSize");

    for (const bool hard : { false, true }) {
        const QString kind = hard ? QStringLiteral("hard link") : QStringLiteral("link");
        const auto row = [&](const char *name) { return QString(name).arg(kind).toUtf8(); };
        QTest::newRow(row("log.txt a %1 to a file of the user").constData())
            << "log.txt" << hard << false << false << qint64(-1);
        QTest::newRow(row("log.txt.1 a %1 to a file of the user").constData())
            << "log.txt.1" << hard << false << false << MaximumSize - 10;
        QTest::newRow(row("log.txt.1 made a %1 before a rollover").constData())
            << "log.txt.1" << hard << false << true << MaximumSize - 10;
        QTest::newRow(row("log.txt swapped for a %1 before a rollover").constData())
            << "log.txt" << hard << false << true << MaximumSize - 10;
    }
    QTest::newRow("log.txt a link to a missing file")
        << "log.txt" << false << true << false << qint64(-1);
}

void TestProgramLog::linksAreNeverFollowed()
{
    QFETCH(QString, link);
    QFETCH(bool, hard);
    QFETCH(bool, dangling);
    QFETCH(bool, whileRunning);
    QFETCH(qint64, logSize);

    QVERIFY(QDir().mkpath(dataFolder()));
    const QString target = home.homePath() + QStringLiteral("/notes.txt");
    const QFileDevice::Permissions readableToAll
        = ownerOnly() | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!dangling) {
        QVERIFY(writeFile(target, "the user's own notes\n"));
        QCOMPARE(modeOf(target), readableToAll);
    }
    if (logSize >= 0)
        QVERIFY(makeLogOfSize(logSize));
    const QString linkPath = dataFolder() + QLatin1Char('/') + link;
    const auto makeLink = [&] {
        QFile::remove(linkPath);
        if (hard)
            QCOMPARE(::link(QFile::encodeName(target).constData(),
                         QFile::encodeName(linkPath).constData()),
                0);
        else
            QVERIFY(QFile::link(target, linkPath));
    };
    QStringList lines { QStringLiteral("I:passes the limit"), QStringLiteral("I:after rollover"),
        QStringLiteral("I:one more") };
    LogWriterRun writer;
    writer.workingFolder = home.homePath();
    if (whileRunning) {
        lines.insert(1, QStringLiteral("P:"));
        writer.atPause = makeLink;
    } else {
        makeLink();
    }
    QVERIFY2(writer.run(lines), writer.output.constData());
    if (dangling) {
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QCOMPARE(readFileBytes(target), QByteArray("the user's own notes\n"));
        QCOMPARE(modeOf(target), readableToAll);
    }
    if (hard)
        QVERIFY(sameFile(linkPath, target));
    else
        QCOMPARE(QFileInfo(linkPath).symLinkTarget(), target);
    QCOMPARE(writer.output.count("cannot be written"), 1);
}

// A write that fails, here at the file size limit of the process (ulimit -f),
// ends nothing: the line is dropped whole, the program goes on and says once
// that the log cannot be written.
void TestProgramLog::failedWritesDropTheLine_data()
{
    QTest::addColumn<qint64>("logSize");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("log already at the limit") << qint64(600) << QStringList();
    QTest::newRow("limit reached within a line") << qint64(500) << QStringList();
    QTest::newRow("room for one line") << qint64(400) << QStringList { "a line of a sign-in" };
}

void TestProgramLog::failedWritesDropTheLine()
{
    QFETCH(qint64, logSize);
    QFETCH(QStringList, written);

    QVERIFY(QDir().mkpath(dataFolder()));
    const QByteArray before(int(logSize), 'o');
    QVERIFY(writeFile(logPath(), before));
    LogWriterRun writer;
    writer.workingFolder = home.homePath();
    // One block of 512 bytes; the program itself keeps the signal for going
    // past it from ending the program.
    writer.launcher = QStringList { QStringLiteral("/bin/sh"), QStringLiteral("-c"),
        QStringLiteral("ulimit -f 1 && exec \"$0\" \"$@\"") };
    QVERIFY2(writer.run({ QStringLiteral("I:a line of a sign-in"), QStringLiteral("I:and the next") }),
        writer.output.constData());
    QCOMPARE(writer.output.count("cannot be written"), 1);
    const QByteArray log = readFileBytes(logPath());
    QVERIFY(log.startsWith(before));
    const QList<QByteArray> lines = log.mid(before.size()).split('\n');
    QCOMPARE(lines.last(), QByteArray());
    QCOMPARE(lines.size() - 1, written.size());
    for (int index = 0; index < written.size(); ++index)
        QVERIFY2(lines.at(index).endsWith(" INFO  Client - " + written.at(index).toUtf8()),
            lines.at(index).constData());
}

QTEST_GUILESS_MAIN(TestProgramLog)
#include "testprogramlog.moc"
