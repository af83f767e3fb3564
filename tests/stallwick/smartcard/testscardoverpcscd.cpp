/*
 * Runs the card session against a private pcscd started by PcscRig, with the virtual card behind
 * the vpcd reader driver. The whole suite is skipped when scriptor is missing or the rig cannot
 * start. The rig runs for the whole suite, while each test gets a card inserted by init and pulled
 * by cleanup. Waits for monitoring signals are bounded by eventWaitMs, since those events pass
 * through the daemon. recordIsReadBackByScriptor checks what the session wrote by sending raw
 * commands with scriptor, outside the session.
 */
#include "platform/esdk2/modacos.h"
#include "scriptor.h"
#include "stallwick/smartcard/scard.h"
#include "tools/acos3sim/pcscrig.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using ESDK2::ModACOS;

namespace {

const QString issuerCode = QStringLiteral("ACOSTEST");
const QString pin = QStringLiteral("24681357");
// Upper bound, in milliseconds, for each wait on a monitoring signal or a state change.
const int eventWaitMs = 8000;

using Scriptor::hexLine;

} // namespace

// The card session on the real PC/SC stack: a private pcscd with the vpcd
// reader driver and the virtual ACOS3 card behind it.
class TestSCardOverPcscd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void monitorReportsReaderAndCard();
    void connectReadsSerialAndVersion();
    void recordIsReadBackByScriptor();
    void pulledCardEndsTheSequence();
    void monitoringOutlivesADaemonRestart();
    void cardWorkOutlivesADaemonRestart();
    // Last: after a card died in the middle of a command, vpcd takes seconds
    // to take the next one.
    void cardDyingDuringConnect();

private:
    void writeUserFiles(SCard &scard);

    PcscRig m_rig;
};

void TestSCardOverPcscd::initTestCase()
{
    // scriptor is needed by recordIsReadBackByScriptor, so it is checked before the rig is
    // started.
    if (QStandardPaths::findExecutable(QStringLiteral("scriptor")).isEmpty())
        QSKIP("scriptor (pcsc-tools) is not installed");
    // start gives an error text, empty on success; any error skips every test.
    const QString error = m_rig.start();
    if (!error.isEmpty())
        QSKIP(qPrintable(error));
}

void TestSCardOverPcscd::init()
{
    // Each test starts with a freshly inserted card, and a failed insertion fails the test.
    const QString error = m_rig.insertCard();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSCardOverPcscd::cleanup()
{
    // The card is pulled after each test so that the next init inserts a fresh one.
    m_rig.pullCard();
}

void TestSCardOverPcscd::cleanupTestCase()
{
    m_rig.stop();
}

void TestSCardOverPcscd::monitorReportsReaderAndCard()
{
    SCard scard;
    QSignalSpy arrived(&scard, &SCard::readerArrived);
    QSignalSpy inserted(&scard, &SCard::cardInserted);
    // The reader is listed at once, while the card's insertion arrives later from the monitoring.
    QVERIFY(scard.readers().contains(m_rig.readerName()));
    QTRY_VERIFY_WITH_TIMEOUT(inserted.count() >= 1, eventWaitMs);
    QVERIFY(!arrived.isEmpty());
    QCOMPARE(arrived.first().first().toString(), m_rig.readerName());
    QVariantList card;
    // Several insertions may be reported; the last one for the rig's reader is the one checked.
    for (const QVariantList &event : qAsConst(inserted))
        if (event.first().toString() == m_rig.readerName())
            card = event;
    QVERIFY(!card.isEmpty());
    // The second argument of cardInserted is the card's answer to reset.
    QVERIFY(SCard::isACOS3ATR(card[1].toByteArray()));

    QSignalSpy removed(&scard, &SCard::cardRemoved);
    m_rig.pullCard();
    QTRY_VERIFY_WITH_TIMEOUT(!removed.isEmpty(), eventWaitMs);
    QCOMPARE(removed.first().first().toString(), m_rig.readerName());
}

void TestSCardOverPcscd::connectReadsSerialAndVersion()
{
    SCard scard;
    QSignalSpy errors(&scard, &SCard::exception);
    scard.setCurrentReader(m_rig.readerName());
    QVERIFY(scard.isCardInserted());
    QVERIFY(scard.Connect());
    QCOMPARE(scard.serial(), QByteArray::fromHex("4143533300000001"));
    // This virtual card is the 32 KB type, which gives 32768 bytes in total.
    QCOMPARE(scard.cardVersion(), uint(ModACOS::ACOS_TYPE_3_32K));
    QCOMPARE(scard.memoryTotal(), 32768u);
    scard.Disconnect();
    QCOMPARE(errors.count(), 0);
}

void TestSCardOverPcscd::writeUserFiles(SCard &scard)
{
    // Personalises for five files, then reconnects so the card takes the new file count. It clears
    // the definitions and writes the PIN, defines five PIN-guarded record files, and presents the
    // PIN last.
    QVERIFY(scard.submitIC(issuerCode));
    QVERIFY(scard.personalize(ModACOS::ACOS_PERSOPT_ACCOUNT, 0, 5));
    scard.Disconnect();
    QVERIFY(scard.Connect());
    QVERIFY(scard.submitIC(issuerCode));
    QVERIFY(scard.clearFileDefinitions());
    scard.card.WriteSecurityFile(ModACOS::ACOS_SFN_PIN, scard.card.MakeBinaryCode(pin));
    for (quint8 i = 0; i < 5; ++i) {
        SCard::FileInfo info;
        info.index = i;
        info.FID = 0xF000 + i;
        info.recordLength = 32;
        info.recordCount = 1;
        info.readSA = ModACOS::ACOS_AC_PIN;
        info.writeSA = ModACOS::ACOS_AC_PIN;
        QCOMPARE(scard.writeFileDefinition(info), 0);
    }
    QVERIFY(scard.submitPIN(pin));
}

void TestSCardOverPcscd::recordIsReadBackByScriptor()
{
    QByteArray login(32, 0);
    login.replace(0, 9, "operator7");
    {
        SCard scard;
        scard.setCurrentReader(m_rig.readerName());
        QVERIFY(scard.Connect());
        writeUserFiles(scard);
        QCOMPARE(scard.writeRecord(1, 0, login), 0);
        QCOMPARE(scard.readRecord(1, 0, 32), login);
        scard.Disconnect();
    }
    const QString select = QStringLiteral("80 A4 00 00 02 F0 01");
    const QString read = QStringLiteral("80 B2 00 00 20");
    const QString submit = QStringLiteral("80 20 06 00 08 ") + hexLine(pin.toLatin1());
    const QStringList answers
        = Scriptor::answers(m_rig.readerName(), { select, read, submit, read });
    // scriptor opens a session of its own, where the PIN has not been presented. The read before
    // the submit is refused, and the read after it returns the login followed by 90 00.
    QCOMPARE(answers, QStringList({ "91 01", "69 82", "90 00", hexLine(login) + " 90 00" }));
}

void TestSCardOverPcscd::pulledCardEndsTheSequence()
{
    SCard scard;
    QSignalSpy inserted(&scard, &SCard::cardInserted);
    QSignalSpy removed(&scard, &SCard::cardRemoved);
    // Waits until the monitoring has reported the card before connecting.
    QTRY_VERIFY_WITH_TIMEOUT(!inserted.isEmpty(), eventWaitMs);
    scard.setCurrentReader(m_rig.readerName());
    QVERIFY(scard.Connect());
    writeUserFiles(scard);

    m_rig.pullCard();
    // The steps fail straight after the pull; the monitoring's disconnect only comes later.
    QCOMPARE(scard.writeRecord(0, 0, QByteArray(32, 'x')), 1);
    QVERIFY(scard.readRecord(0, 0, 32).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!removed.isEmpty(), eventWaitMs);
    QVERIFY(!scard.isConnected());
    QVERIFY(!scard.isCardInserted());
    QCOMPARE(scard.writeRecord(0, 0, QByteArray(32, 'x')), 1);
    QVERIFY(!scard.Connect());
}

void TestSCardOverPcscd::cardDyingDuringConnect()
{
    // The card is started with --die-after 3. Connect must fail without a connected signal and
    // with at least one exception.
    const QString error = m_rig.insertCard({ QStringLiteral("--die-after"), QStringLiteral("3") });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    SCard scard;
    QSignalSpy connected(&scard, &SCard::isConnectedChanged);
    QSignalSpy errors(&scard, &SCard::exception);
    scard.setCurrentReader(m_rig.readerName());
    QVERIFY(!scard.Connect());
    QVERIFY(!scard.isConnected());
    QCOMPARE(connected.count(), 0);
    QVERIFY(!errors.isEmpty());
}

void TestSCardOverPcscd::monitoringOutlivesADaemonRestart()
{
    SCard scard;
    QSignalSpy arrived(&scard, &SCard::readerArrived);
    QSignalSpy gone(&scard, &SCard::readerGone);
    QTRY_VERIFY_WITH_TIMEOUT(!arrived.isEmpty(), eventWaitMs);
    // Cleared so that the arrival checked later is the one after the restart.
    arrived.clear();
    m_rig.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!gone.isEmpty(), eventWaitMs);
    // While the daemon is down, no reader is listed.
    QVERIFY(scard.info.ListReaders().isEmpty());
    const QString error = m_rig.startAgain();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(!arrived.isEmpty(), eventWaitMs);
    QCOMPARE(gone.first().first().toString(), m_rig.readerName());
    QCOMPARE(arrived.first().first().toString(), m_rig.readerName());
    QVERIFY(scard.info.ListReaders().contains(m_rig.readerName()));
}

// A card was worked with before pcscd restarted: once the reader watch has
// seen the card again, the first connection reaches it, and the card session
// reads it as before.
void TestSCardOverPcscd::cardWorkOutlivesADaemonRestart()
{
    SCard scard;
    scard.setCurrentReader(m_rig.readerName());
    QVERIFY(scard.Connect());
    scard.Disconnect();
    m_rig.stop();
    QString error = m_rig.startAgain();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The rig follows this session only while it inserts the card, and stops following it before
    // anything is checked.
    m_rig.follow(&scard);
    error = m_rig.insertCard();
    m_rig.follow(nullptr);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Errors are counted only from here, after the restart and the new insertion.
    QSignalSpy errors(&scard, &SCard::exception);
    scard.setCurrentReader(m_rig.readerName());
    QVERIFY(scard.Connect());
    QCOMPARE(scard.serial(), QByteArray::fromHex("4143533300000001"));
    scard.Disconnect();
    QCOMPARE(errors.count(), 0);
}

QTEST_GUILESS_MAIN(TestSCardOverPcscd)
#include "testscardoverpcscd.moc"
