// The program's log on a full file system: a small tmpfs, filled, as the home.
// Mounting one needs root; elsewhere the test reports itself skipped.

#include "logwriterrun.h"
#include "smallfilesystem.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QtTest>


class TestLogFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linesAreDroppedUntilThereIsRoomAgain();

private:
    QString logPath() const { return home.path() + QStringLiteral("/Stallwick/log.txt"); }

    SmallFileSystem home;
};

void TestLogFullDisk::initTestCase()
{
    if (!home.whyNot().isEmpty())
        QSKIP(qPrintable(home.whyNot()));
}

// The lines of a sign-in on a full disk end nothing: they are dropped, the
// program says once that the log cannot be written, and once there is room
// again the next line is written.
void TestLogFullDisk::linesAreDroppedUntilThereIsRoomAgain()
{
    QVERIFY(QDir().mkpath(QFileInfo(logPath()).absolutePath()));
    QVERIFY(home.fill());

    LogWriterRun writer;
    writer.workingFolder = home.path();
    writer.environment.insert(QStringLiteral("HOME"), home.path());
    writer.atPause = [this] { QVERIFY(home.makeRoom()); };
    QVERIFY2(writer.run({ QStringLiteral("I:Request: POST /api/v2/Session"),
                 QStringLiteral("I:HTTP status: 200"), QStringLiteral("P:"),
                 QStringLiteral("I:written once there is room") }),
        writer.output.constData());
    QCOMPARE(writer.output.count("cannot be written"), 1);
    // The reason in English, whatever the locale.
    QVERIFY2(writer.output.contains("No space left on device (ENOSPC)"), writer.output.constData());
    const QByteArray log = readFileBytes(logPath());
    QVERIFY(!log.contains("Session"));
    QVERIFY(!log.contains("HTTP status"));
    QVERIFY(log.contains("written once there is room"));
}

QTEST_GUILESS_MAIN(TestLogFullDisk)
#include "testlogfulldisk.moc"
