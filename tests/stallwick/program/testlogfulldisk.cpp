// The program's log on a full file system: a small tmpfs, filled, as the home.
// Mounting one needs root; elsewhere the test reports itself skipped.

#include "logwriterrun.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

class TestLogFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void linesAreDroppedUntilThereIsRoomAgain();

private:
    QString logPath() const { return home.path() + QStringLiteral("/Stallwick/log.txt"); }
    QString fillerPath() const { return home.path() + QStringLiteral("/filler"); }
    bool fill() const;

    QTemporaryDir home;
    bool mounted = false;
};

void TestLogFullDisk::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("cannot run here: mounting a small file system needs root");
    QVERIFY(home.isValid());
    if (::mount("tmpfs", QFile::encodeName(home.path()).constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("cannot run here: no tmpfs can be mounted");
    mounted = true;
}

void TestLogFullDisk::cleanupTestCase()
{
    if (mounted)
        QCOMPARE(::umount2(QFile::encodeName(home.path()).constData(), MNT_DETACH), 0);
}

// Writes to the filler until the file system has no room left.
bool TestLogFullDisk::fill() const
{
    QFile filler(fillerPath());
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) { }
    return filler.error() != QFileDevice::NoError;
}

// The lines of a sign-in on a full disk end nothing: they are dropped, the
// program says once that the log cannot be written, and once there is room
// again the next line is written.
void TestLogFullDisk::linesAreDroppedUntilThereIsRoomAgain()
{
    QVERIFY(QDir().mkpath(QFileInfo(logPath()).absolutePath()));
    QVERIFY(fill());

    LogWriterRun writer;
    writer.workingFolder = home.path();
    writer.environment.insert(QStringLiteral("HOME"), home.path());
    writer.atPause = [this] { QVERIFY(QFile::remove(fillerPath())); };
    QVERIFY2(writer.run({ QStringLiteral("I:Request: POST /api/v2/Session"),
                 QStringLiteral("I:HTTP status: 200"), QStringLiteral("P:"),
                 QStringLiteral("I:written once there is room") }),
        writer.output.constData());
    QCOMPARE(writer.output.count("cannot be written"), 1);
    QVERIFY2(writer.output.contains("No space left on device"), writer.output.constData());
    const QByteArray log = readFileBytes(logPath());
    QVERIFY(!log.contains("Session"));
    QVERIFY(!log.contains("HTTP status"));
    QVERIFY(log.contains("written once there is room"));
}

QTEST_GUILESS_MAIN(TestLogFullDisk)
#include "testlogfulldisk.moc"
