/*
 * Checks the card session against a fake backend that is installed fresh for each test, with
 * reader A holding a simulated 8 KB ACOS3 card. init builds that state and cleanup uninstalls the
 * backend, so no test sees another test's card. Most tests open a session through session(),
 * personalise the card and define files, then check both the result and how many commands reached
 * the backend, since a refused call is expected to send nothing. SignalLog records the session's
 * signals as text so their order can be compared, and the monitoring tests use QTRY to wait for
 * signals that arrive later from the event loop.
 */
#include "acos3card.h"
#include "fakebackend.h"
#include "stallwick/smartcard/scard.h"

#include <QtTest>
#include <memory>

using ESDK2::FakeBackend;
using ESDK2::ModACOS;

namespace {

const QString readerA = QStringLiteral("Reader A");
const QString readerB = QStringLiteral("Reader B");
// The issuer code the simulated card accepts; personaliseWithPin presents it, and the issuer code
// tests check the session's answer to other codes.
const QString issuerCode = QStringLiteral("ACOSTEST");
const QString pin = QStringLiteral("12345678");
// The answer to reset of the card in reader A; the session reports it before connecting, and
// acosAnswerToReset expects it to be taken for ACOS3.
const QByteArray acosAtr = QByteArray::fromHex("3BBE11000041013800000000000000000190"
                                               "00");

// The session's signals in the order they come, one line each.
class SignalLog : public QObject
{
public:
    // Each connection has the log as its context, so the lambdas stop when the log is destroyed; a
    // log made after a session has started records only later signals.
    explicit SignalLog(SCard &scard)
    {
        connect(&scard, &SCard::readersChanged, this, [this] { lines << "readersChanged"; });
        connect(&scard, &SCard::currentReaderChanged, this,
            [this](const QString &name) { lines << "currentReaderChanged " + name; });
        connect(&scard, &SCard::isCardInsertedChanged, this, [this](bool inserted) {
            // The bool prints as 1 or 0, which is how the expected lines spell it.
            lines << QStringLiteral("isCardInsertedChanged %1").arg(inserted);
        });
        connect(&scard, &SCard::isConnectedChanged, this, [this](bool connected) {
            lines << QStringLiteral("isConnectedChanged %1").arg(connected);
        });
        connect(&scard, &SCard::cardInserted, this,
            [this](const QString &name) { lines << "cardInserted " + name; });
        connect(&scard, &SCard::cardRemoved, this,
            [this](const QString &name) { lines << "cardRemoved " + name; });
        connect(&scard, &SCard::readerArrived, this,
            [this](const QString &name) { lines << "readerArrived " + name; });
        connect(&scard, &SCard::readerGone, this,
            [this](const QString &name) { lines << "readerGone " + name; });
    }

    QStringList lines;
};

// Describes a record file with one 32-byte record by default, readable and writable only after the
// PIN, as recordsNeedThePin checks.
SCard::FileInfo recordFile(quint8 index, uint fid, uint length = 32, uint count = 1)
{
    SCard::FileInfo info;
    info.index = index;
    info.FID = fid;
    info.recordLength = length;
    info.recordCount = count;
    info.readSA = ModACOS::ACOS_AC_PIN;
    info.writeSA = ModACOS::ACOS_AC_PIN;
    return info;
}

} // namespace

class TestSCard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void acosAnswerToReset_data();
    void acosAnswerToReset();
    void otherCardGetsNoCommand();
    void connectReadsTheCard();
    void connectNeedsReaderAndCard();
    void fileDefinitionResults_data();
    void fileDefinitionResults();
    void recordsNeedThePin();
    void refusedIssuerCodeStopsTheSequence();
    void blockedCodeIsReported();
    void rewrittenCodeIsPresentedAgain();
    void encryptedCodeLeavesNoTriesCount();
    void arrivalsAtStart();
    void unplugWhileConnectedSignalOrder();
    void cardPulledMidSequence();

private:
    std::unique_ptr<SCard> session();
    void personaliseWithPin(SCard &scard, uint files);

    std::shared_ptr<FakeBackend> m_backend;
    std::shared_ptr<Acos3Card> m_card;
};

void TestSCard::init()
{
    // A new backend for each test, installed before any SCard is built; the 8 KB card shows up as
    // 8192 bytes in total and free in connectReadsTheCard.
    m_backend = std::make_shared<FakeBackend>(5);
    ESDK2::CardBackend::install(m_backend);
    m_backend->addReader(readerA);
    Acos3Card::Options options;
    options.memoryKb = 8;
    m_card = std::make_shared<Acos3Card>(options);
    m_backend->insertCard(readerA, m_card);
}

void TestSCard::cleanup()
{
    // No backend stays installed once a test ends.
    ESDK2::CardBackend::install(nullptr);
}

// A session on reader A, connected to its card.
std::unique_ptr<SCard> TestSCard::session()
{
    auto scard = std::make_unique<SCard>();
    scard->setCurrentReader(readerA);
    // A failed Connect gives null, so every caller checks the pointer with QVERIFY before using
    // it.
    if (!scard->Connect())
        return nullptr;
    return scard;
}

// Personalises for that many files and sets the PIN record. The card takes
// the new file count when it is reset, so the session reconnects first.
void TestSCard::personaliseWithPin(SCard &scard, uint files)
{
    // The issuer code must be accepted before personalize; refusedIssuerCodeStopsTheSequence shows
    // that personalize sends nothing without it.
    QVERIFY(scard.submitIC(issuerCode));
    QVERIFY(scard.personalize(ModACOS::ACOS_PERSOPT_ACCOUNT, 0, files));
    // Until the card is reset it still reports no files.
    QCOMPARE(scard.fileCount(), 0u);
    scard.Disconnect();
    QVERIFY(scard.Connect());
    QCOMPARE(scard.fileCount(), files);
    QVERIFY(scard.submitIC(issuerCode));
    // After clearing, filesInfo holds one entry per personalised file.
    QVERIFY(scard.clearFileDefinitions());
    QCOMPARE(scard.filesInfo().size(), int(files));
    // The PIN is written straight through the session's card member while the issuer code is still
    // in, the same way rewrittenCodeIsPresentedAgain does it.
    scard.card.WriteSecurityFile(ModACOS::ACOS_SFN_PIN, scard.card.MakeBinaryCode(pin));
}

void TestSCard::acosAnswerToReset_data()
{
    QTest::addColumn<QByteArray>("atr");
    QTest::addColumn<bool>("acos");
    // An answer of eight bytes is enough to count as ACOS3. The same start with a different last
    // byte, or cut to seven bytes, is not taken as ACOS3.
    QTest::newRow("eight bytes ending 38") << QByteArray::fromHex("3BBE110000410138") << true;
    QTest::newRow("eight bytes ending 20") << QByteArray::fromHex("3BBE990000410120") << true;
    QTest::newRow("ending 00") << QByteArray::fromHex("3BBE110000410100") << false;
    QTest::newRow("seven bytes") << QByteArray::fromHex("3BBE1100004101") << false;
    QTest::newRow("full card answer") << acosAtr << true;
    QTest::newRow("other card") << QByteArray::fromHex("3B8F8001804F0CA000000306") << false;
}

void TestSCard::acosAnswerToReset()
{
    QFETCH(QByteArray, atr);
    QFETCH(bool, acos);
    QCOMPARE(SCard::isACOS3ATR(atr), acos);
}

void TestSCard::otherCardGetsNoCommand()
{
    m_backend->addReader(readerB);
    m_backend->insertCard(readerB, QByteArray::fromHex("3B8F8001804F0CA000000306"));
    SCard scard;
    QSignalSpy connected(&scard, &SCard::isConnectedChanged);
    scard.setCurrentReader(readerB);
    QVERIFY(scard.isCardInserted());
    // The card's answer is not taken for ACOS3, so Connect must fail before sending any command
    // and without a connected signal.
    QVERIFY(!scard.Connect());
    QVERIFY(!scard.isConnected());
    QCOMPARE(m_backend->commandCount(), 0);
    QCOMPARE(connected.count(), 0);
}

void TestSCard::connectReadsTheCard()
{
    SCard scard;
    QSignalSpy connected(&scard, &SCard::isConnectedChanged);
    QSignalSpy errors(&scard, &SCard::exception);
    scard.setCurrentReader(readerA);
    QCOMPARE(scard.ATR(), acosAtr);
    QVERIFY(scard.Connect());
    // One successful Connect gives one connected signal.
    QCOMPARE(connected.count(), 1);
    QCOMPARE(scard.cardVersion(), uint(ModACOS::ACOS_TYPE_3_8K));
    QCOMPARE(scard.cardVersionName(), QStringLiteral("ACOS_3_8K"));
    QCOMPARE(scard.serial(), QByteArray::fromHex("4143533300000001"));
    QCOMPARE(scard.memoryTotal(), 8192u);
    QCOMPARE(scard.memoryFree(), 8192u);
    QCOMPARE(scard.fileCount(), 0u);

    personaliseWithPin(scard, 5);
    for (quint8 i = 0; i < 5; ++i) {
        SCard::FileInfo info = recordFile(i, 0xF000 + i);
        QCOMPARE(scard.writeFileDefinition(info), 0);
    }
    scard.Disconnect();
    QVERIFY(!scard.isConnected());
    // Disconnecting also drops the accepted issuer code, so the next connection starts with no
    // code presented.
    QVERIFY(!scard.isICSubmitted());

    QVERIFY(scard.Connect());
    QCOMPARE(scard.fileCount(), 5u);
    QCOMPARE(scard.filesInfo().size(), 5);
    QCOMPARE(scard.filesInfo()[4].FID, 0xF004u);
    QCOMPARE(scard.filesInfo()[4].recordLength, 32u);
    // Each defined file costs 7 bytes of definition plus its record: 8192 - 5*7 - 5*32 = 8192 - 35
    // - 160 = 7997 bytes free.
    QCOMPARE(scard.memoryFree(), 8192u - 5 * 7 - 5 * 32);
    const int commands = m_backend->commandCount();
    // Connect on a session that is already connected sends no command.
    QVERIFY(scard.Connect());
    QCOMPARE(m_backend->commandCount(), commands);
    QCOMPARE(errors.count(), 0);
}

void TestSCard::connectNeedsReaderAndCard()
{
    m_backend->addReader(readerB);
    SCard scard;
    SignalLog log(scard);
    // No reader has been chosen yet, so Connect fails.
    QVERIFY(!scard.Connect());
    scard.setCurrentReader(readerB);
    QVERIFY(!scard.isCardInserted());
    QVERIFY(!scard.Connect());
    // Reader B has no card. The reader change is the only signal, because failed connects emit
    // nothing.
    QCOMPARE(log.lines, QStringList({ "currentReaderChanged " + readerB }));
    QVERIFY(!scard.submitPIN(pin));
    QVERIFY(!scard.isPINSubmitted());
    // None of the refused calls reached the backend.
    QCOMPARE(m_backend->commandCount(), 0);
}

void TestSCard::fileDefinitionResults_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("index");
    QTest::addColumn<uint>("fid");
    QTest::addColumn<uint>("recordLength");
    QTest::addColumn<uint>("recordCount");
    QTest::addColumn<int>("result");

    // 8 KB less two definition blocks leave room for 255 records of 32 bytes.
    QTest::newRow("defined") << true << 0 << 0xF000u << 32u << 1u << 0;
    QTest::newRow("binary file") << true << 1 << 0xF001u << 0u << 0u << 0;
    QTest::newRow("not connected") << false << 0 << 0xF000u << 32u << 1u << -1;
    // 64 * 200 = 12800 bytes is more than the room. The size is checked before the missing file
    // id, so the result is -2 and not -3.
    QTest::newRow("too many records before the file id") << true << 0 << 0u << 64u << 200u << -2;
    QTest::newRow("no file id") << true << 0 << 0u << 32u << 1u << -3;
    // A binary file without an id fails on the id as well.
    QTest::newRow("binary file without id") << true << 0 << 0u << 0u << 0u << -3;
    // Only two files were personalised, so index 2 is past the list.
    QTest::newRow("index beyond the file list") << true << 2 << 0xF002u << 32u << 1u << -4;
}

void TestSCard::fileDefinitionResults()
{
    QFETCH(bool, connected);
    QFETCH(int, index);
    QFETCH(uint, fid);
    QFETCH(uint, recordLength);
    QFETCH(uint, recordCount);
    QFETCH(int, result);

    auto scard = session();
    QVERIFY(scard);
    personaliseWithPin(*scard, 2);
    if (!connected)
        scard->Disconnect();
    SCard::FileInfo info = recordFile(quint8(index), fid, recordLength, recordCount);
    // A record length of 0 marks a binary file, which needs a size of its own; record files keep a
    // size of 0.
    info.binaryFileSize = recordLength == 0 ? 64 : 0;
    const int commands = m_backend->commandCount();
    QCOMPARE(scard->writeFileDefinition(info), result);
    // Every failure except -2 is expected before any command is sent; for -2 the command count is
    // not checked.
    if (result != 0 && result != -2)
        QCOMPARE(m_backend->commandCount(), commands);
    if (result == 0) {
        QCOMPARE(scard->filesInfo()[index].FID, fid);
        // writeFileDefinition is expected to set the binary flag on the info passed to it, and
        // only for a binary file.
        QCOMPARE(bool(info.accessFlags & ModACOS::ACOS_FA_BINARY), recordLength == 0);
    }
}

void TestSCard::recordsNeedThePin()
{
    auto scard = session();
    QVERIFY(scard);
    personaliseWithPin(*scard, 5);
    for (quint8 i = 0; i < 5; ++i) {
        SCard::FileInfo info = recordFile(i, 0xF000 + i);
        QCOMPARE(scard->writeFileDefinition(info), 0);
    }
    // One 32-byte record, padded with zeros after the login text.
    QByteArray login(32, 0);
    login.replace(0, 5, "login");
    // The write gives 1 before the PIN is presented and 0 after it.
    QCOMPARE(scard->writeRecord(1, 0, login), 1);
    QVERIFY(scard->submitPIN(pin));
    QCOMPARE(scard->writeRecord(1, 0, login), 0);
    QCOMPARE(scard->readRecord(1, 0, 32), login);
    // 40 bytes do not fit a 32-byte record.
    QCOMPARE(scard->writeRecord(4, 0, QByteArray(40, 'k')), 1);
    const int commands = m_backend->commandCount();
    // File 5 is past the five files and -1 is below them; both calls fail without any command.
    QCOMPARE(scard->writeRecord(5, 0, login), 1);
    QVERIFY(scard->readRecord(-1, 0, 32).isEmpty());
    QCOMPARE(m_backend->commandCount(), commands);

    // The session ends with the card reset: the PIN must be presented again.
    scard->Disconnect();
    QVERIFY(scard->Connect());
    QVERIFY(scard->readRecord(1, 0, 32).isEmpty());
    // A wrong PIN uses one of the eight tries and leaves 7; blockedCodeIsReported uses up all
    // eight.
    QVERIFY(!scard->submitPIN(QStringLiteral("87654321")));
    QVERIFY(!scard->isPINSubmitted());
    QCOMPARE(scard->triesLeft(1), 7);
    QVERIFY(scard->readRecord(1, 0, 32).isEmpty());
}

void TestSCard::refusedIssuerCodeStopsTheSequence()
{
    auto scard = session();
    QVERIFY(scard);
    QSignalSpy errors(scard.get(), &SCard::exception);
    // The refused code must not appear in the error text.
    QVERIFY(!scard->submitIC(QStringLiteral("WRONG_IC")));
    QCOMPARE(scard->triesLeft(0), 7);
    QVERIFY(!scard->isICSubmitted());
    QCOMPARE(errors.count(), 1);
    QVERIFY(!errors[0][2].toString().contains(QStringLiteral("WRONG_IC")));

    const int commands = m_backend->commandCount();
    // Without an accepted issuer code, personalize sends no command.
    QVERIFY(!scard->personalize(1, 0, 5));
    QCOMPARE(m_backend->commandCount(), commands);

    // The sequence reconnects and would present the same code again.
    scard->Disconnect();
    QVERIFY(scard->Connect());
    const int afterConnect = m_backend->commandCount();
    // After reconnecting, the same wrong code is not sent again. The error reports the earlier
    // refusal, and the count stays at 7.
    QVERIFY(!scard->submitIC(QStringLiteral("WRONG_IC")));
    QCOMPARE(m_backend->commandCount(), afterConnect);
    QCOMPARE(errors.count(), 2);
    QVERIFY(!errors[1][2].toString().contains(QStringLiteral("WRONG_IC")));
    QCOMPARE(scard->triesLeft(0), 7);
    QVERIFY2(
        errors[1][2].toString().contains(QStringLiteral("refused this code before, 7 tries left")),
        qPrintable(errors[1][2].toString()));
    // A different code is sent and costs a try, so 7 becomes 6.
    QVERIFY(!scard->submitIC(QStringLiteral("OTHER_IC")));
    QCOMPARE(m_backend->commandCount(), afterConnect + 1);
    QCOMPARE(scard->triesLeft(0), 6);
    QVERIFY(scard->submitIC(issuerCode));
    // Once the code is accepted, triesLeft gives -1.
    QCOMPARE(scard->triesLeft(0), -1);
}

void TestSCard::blockedCodeIsReported()
{
    auto scard = session();
    QVERIFY(scard);
    // Eight different wrong PINs, from 00000000 to 00000007, so that none is held back as already
    // refused; together they use every try.
    for (int i = 0; i < 8; ++i)
        QVERIFY(!scard->submitPIN(QStringLiteral("0000000%1").arg(i)));
    QCOMPARE(scard->triesLeft(1), 0);
    // The PIN is blocked, so even the right one fails and the count stays 0.
    QVERIFY(!scard->submitPIN(pin));
    QCOMPARE(scard->triesLeft(1), 0);
    // Other code numbers fail as well, and so does an issuer code longer than eight characters.
    QVERIFY(!scard->submitCode(7, pin));
    QVERIFY(!scard->submitAC(6, pin));
    QVERIFY(!scard->submitIC(QStringLiteral("more than eight")));
}

// A card read with a PIN it refused, then written with that PIN as its new one.
void TestSCard::rewrittenCodeIsPresentedAgain()
{
    auto scard = session();
    QVERIFY(scard);
    personaliseWithPin(*scard, 1);
    const QString newPin = QStringLiteral("87654321");
    // newPin is refused here and so counts as a code the card has refused.
    QVERIFY(!scard->submitPIN(newPin));
    scard->Disconnect();

    QVERIFY(scard->Connect());
    QVERIFY(scard->submitIC(issuerCode));
    // newPin now becomes the card's PIN, so the session must send it again despite the earlier
    // refusal.
    scard->card.WriteSecurityFile(ModACOS::ACOS_SFN_PIN, scard->card.MakeBinaryCode(newPin));
    QVERIFY(scard->submitPIN(newPin));
    QVERIFY(scard->isPINSubmitted());
    QCOMPARE(scard->triesLeft(1), -1);
}

// A code the card wants encrypted is not sent; the answer to an earlier
// command must not be taken for the card's word on it.
void TestSCard::encryptedCodeLeavesNoTriesCount()
{
    auto scard = session();
    QVERIFY(scard);
    QVERIFY(scard->submitIC(issuerCode));
    QVERIFY(scard->personalize(ModACOS::ACOS_PERSOPT_ACCOUNT, ModACOS::ACOS_SECOPT_PIN_DES, 1));
    scard->card.WriteSecurityFile(ModACOS::ACOS_SFN_PIN, scard->card.MakeBinaryCode(pin));
    scard->Disconnect();

    QVERIFY(scard->Connect());
    // Leaves a count of 7 for code 0 from the card's last answer.
    QVERIFY(!scard->submitIC(QStringLiteral("WRONG_IC")));
    QCOMPARE(scard->triesLeft(0), 7);
    const int commands = m_backend->commandCount();
    QVERIFY(!scard->submitPIN(pin));
    QCOMPARE(m_backend->commandCount(), commands);
    // No command is sent, and the PIN's count stays unknown instead of taking the 7 from the
    // issuer code's answer.
    QCOMPARE(scard->triesLeft(1), -1);
}

void TestSCard::arrivalsAtStart()
{
    m_backend->addReader(readerB);
    SCard scard;
    // Readers are listed as soon as the session exists, before any monitoring signal.
    QCOMPARE(scard.readers(), QStringList({ readerA, readerB }));
    SignalLog log(scard);
    scard.setCurrentReader(readerB);
    // The reader change comes at once; the arrivals and reader A's card come later from the
    // monitoring.
    QTRY_COMPARE(log.lines.size(), 4);
    QCOMPARE(log.lines,
        QStringList({ "currentReaderChanged " + readerB, "readerArrived " + readerA,
            "readerArrived " + readerB, "cardInserted " + readerA }));
    QCOMPARE(scard.readers(), QStringList({ readerA, readerB }));

    m_backend->insertCard(readerB, std::make_shared<Acos3Card>());
    // A card in the chosen reader also changes isCardInserted.
    QTRY_COMPARE(log.lines.size(), 6);
    QCOMPARE(
        log.lines.mid(4), QStringList({ "isCardInsertedChanged 1", "cardInserted " + readerB }));
    QVERIFY(scard.isCardInserted());
    QVERIFY(SCard::isACOS3ATR(scard.ATR()));

    // The card came after the reader was chosen: choosing it again binds it.
    scard.setCurrentReader(readerB);
    QCOMPARE(log.lines.last(), "currentReaderChanged " + readerB);
    // A second call with the same reader emits nothing, so the log has 6 + 1 = 7 lines.
    scard.setCurrentReader(readerB);
    QCOMPARE(log.lines.size(), 7);
    QVERIFY(scard.Connect());
}

void TestSCard::unplugWhileConnectedSignalOrder()
{
    auto scard = session();
    QVERIFY(scard);
    QTRY_VERIFY(scard->readers().contains(readerA));
    // The log is made only after the monitoring has listed reader A, so it holds just the signals
    // of the unplug.
    QTest::qWait(20);
    SignalLog log(*scard);
    m_backend->removeReader(readerA);
    QTRY_COMPARE(log.lines.size(), 6);
    // The session disconnects and the card goes first. Then the reader list changes and the
    // current reader changes to an empty name. readerGone comes last.
    QCOMPARE(log.lines,
        QStringList({ "isConnectedChanged 0", "isCardInsertedChanged 0", "cardRemoved " + readerA,
            "readersChanged", "currentReaderChanged ", "readerGone " + readerA }));
    QVERIFY(!scard->isConnected());
    QVERIFY(scard->currentReader().isEmpty());
    QVERIFY(scard->readers().isEmpty());
}

void TestSCard::cardPulledMidSequence()
{
    auto scard = session();
    QVERIFY(scard);
    QTest::qWait(20);
    personaliseWithPin(*scard, 1);
    SCard::FileInfo info = recordFile(0, 0xF000);
    QCOMPARE(scard->writeFileDefinition(info), 0);
    QVERIFY(scard->submitPIN(pin));

    // Pulled between two steps, before the monitoring has noticed.
    m_backend->removeCard(readerA);
    // The write gives 1 and the read gives nothing, even though the session has not yet seen the
    // removal.
    QCOMPARE(scard->writeRecord(0, 0, QByteArray(32, 'p')), 1);
    QVERIFY(scard->readRecord(0, 0, 32).isEmpty());
    // Only later does the monitoring disconnect the session and clear isCardInserted.
    QTRY_VERIFY(!scard->isConnected());
    QVERIFY(!scard->isCardInserted());
    // Once the session is disconnected, writing, the PIN and Connect all fail.
    QCOMPARE(scard->writeRecord(0, 0, QByteArray(32, 'p')), 1);
    QVERIFY(!scard->submitPIN(pin));
    QVERIFY(!scard->Connect());
}

QTEST_GUILESS_MAIN(TestSCard)
#include "testscard.moc"
