// The PIN list on a full file system: a small tmpfs, filled. Mounting one needs
// root; elsewhere the test reports itself skipped.

#include "smallfilesystem.h"
#include "stallwick/smartcard/pinlistfile.h"
#include "testhome.h"

#include <QDateTime>
#include <QtTest>

namespace {

// A tmpfs gives a file its room a block at a time.
constexpr int blockSize = 4096;

CardUserData sampleData()
{
    CardUserData data;
    data.pointId = QStringLiteral("1042");
    data.login = QStringLiteral("m\u00fcller");
    data.pin = QStringLiteral("24681357");
    return data;
}

int entrySize()
{
    return PinListFile::entry(sampleData(), QDateTime::currentDateTime()).size();
}

} // namespace

class TestPinListFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void entryIsWrittenWholeOrNotAtAll_data();
    void entryIsWrittenWholeOrNotAtAll();

private:
    QString pinListPath() const { return disk.path() + QStringLiteral("/data/StallwickPINS.txt"); }

    SmallFileSystem disk;
};

void TestPinListFullDisk::initTestCase()
{
    if (!disk.whyNot().isEmpty())
        QSKIP(qPrintable(disk.whyNot()));
}

void TestPinListFullDisk::init()
{
    QVERIFY(QDir().mkpath(disk.path() + QStringLiteral("/data")));
}

void TestPinListFullDisk::cleanup()
{
    QFile::remove(pinListPath());
    disk.makeRoom();
}

void TestPinListFullDisk::entryIsWrittenWholeOrNotAtAll_data()
{
    QTest::addColumn<int>("listSize");
    QTest::addColumn<bool>("written");

    QTest::newRow("the entry fits into the list's last block")
        << blockSize - entrySize() - 10 << true;
    QTest::newRow("the entry crosses into a block there is no room for")
        << blockSize - entrySize() / 2 << false;
    QTest::newRow("the list's last block is full") << blockSize << false;
}

// An entry that the disk has no room for leaves nothing of itself in the
// list: the entries before it stay as they were, whole.
void TestPinListFullDisk::entryIsWrittenWholeOrNotAtAll()
{
    QFETCH(int, listSize);
    QFETCH(bool, written);

    const QByteArray before(listSize, 'e');
    QFile list(pinListPath());
    QVERIFY(list.open(QIODevice::WriteOnly) && list.write(before) == before.size());
    list.close();
    QVERIFY(disk.fill());

    PinListFile pins;
    QVERIFY(pins.open(pinListPath()));
    const QDateTime start = QDateTime::currentDateTime();
    QCOMPARE(pins.append(sampleData()), written);
    const QDateTime end = QDateTime::currentDateTime();

    const QByteArray after = readFileBytes(pinListPath());
    if (!written) {
        QCOMPARE(after, before);
        QCOMPARE(pins.errorString(),
            QStringLiteral("The PIN list \"%1\" cannot be written: No space left on device "
                           "(ENOSPC)")
                .arg(pinListPath()));
        return;
    }
    QVERIFY(after == before + PinListFile::entry(sampleData(), start)
        || after == before + PinListFile::entry(sampleData(), end));
}

QTEST_GUILESS_MAIN(TestPinListFullDisk)
#include "testpinlistfulldisk.moc"
