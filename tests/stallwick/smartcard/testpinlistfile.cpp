// The PIN list when a step of its append fails: the append is written in a process of its own,
// with the file faults of a preloaded library or a limit on the size of its files.

#include "faultyprocess.h"
#include "stallwick/smartcard/pinlistfile.h"
#include "testhome.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray earlier = "---------------------------------\r\nan earlier entry\r\n"
                           "---------------------------------\r\n";

CardUserData sampleData()
{
    CardUserData data;
    data.pointId = QStringLiteral("1042");
    data.login = QStringLiteral("m\u00fcller");
    data.pin = QStringLiteral("24681357");
    return data;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestPinListFile : public QObject
{
    Q_OBJECT

private slots:
    void failedAppendSaysWhyAndLeavesNothing_data();
    void failedAppendSaysWhyAndLeavesNothing();
};

void TestPinListFile::failedAppendSaysWhyAndLeavesNothing_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a sound disk") << QStringList() << -1 << QString();
    QTest::newRow("the sync of the entry fails")
        << QStringList { "FAULTYIO_FAIL_FSYNC=1" } << -1 << "Input/output error (EIO)";
    QTest::newRow("room for part of the entry")
        << QStringList() << earlier.size() + 40 << "File too large (EFBIG)";
}

// An entry is in the list only when it is on the disk; one that is not leaves nothing of itself
// behind the entries before it, and the error names the system's reason in English, whatever
// the language.
void TestPinListFile::failedAppendSaysWhyAndLeavesNothing()
{
    QFETCH(QStringList, faults);
    QFETCH(int, room);
    QFETCH(QString, reason);
    if (!FaultyProcess::canRun())
        QSKIP("the preloaded library of file faults is not built");

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("StallwickPINS.txt"));
    QVERIFY(writeFile(path, earlier));
    QStringList arguments { path };
    if (room >= 0)
        arguments << QString::number(room);
    FaultyProcess appender;
    const QDateTime start = QDateTime::currentDateTime();
    appender.start(QStringLiteral(PINLIST_APPENDER), arguments, dir.path(), faults);
    const QByteArray report = appender.finish();
    const QDateTime end = QDateTime::currentDateTime();

    const QByteArray after = readFileBytes(path);
    if (reason.isEmpty()) {
        QCOMPARE(report, QByteArray("written"));
        QVERIFY(after == earlier + PinListFile::entry(sampleData(), start)
            || after == earlier + PinListFile::entry(sampleData(), end));
        return;
    }
    QCOMPARE(QString::fromUtf8(report),
        QStringLiteral("failed\nThe PIN list \"%1\" cannot be written: %2").arg(path, reason));
    QCOMPARE(after, earlier);
}

QTEST_GUILESS_MAIN(TestPinListFile)
#include "testpinlistfile.moc"
