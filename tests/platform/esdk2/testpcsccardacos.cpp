/*
 * Exercises PCSCCard_ACOS, PCSCInfo and SafeArrayHelper against test card backends instead of a
 * reader. init installs a new FakeBackend with one reader holding an 8 KB Acos3Card before each
 * test and cleanup uninstalls it, so each test begins with a new backend and card. A card object
 * is driven in the order SetConnectionReader, Connect, optional BeginTransaction and commands,
 * EndTransaction, Disconnect. Failures come out through the exception signal carrying a code, a
 * source and a text, which QSignalSpy counts, while the failed call returns an empty or zero
 * value; the backend's recorded commands show what reached the card.
 */
#include "acos3card.h"
#include "fakebackend.h"
#include "spoilingbackend.h"
#include "platform/esdk2/modacos.h"
#include "platform/esdk2/pcsccard_acos.h"
#include "platform/esdk2/pcscinfo.h"
#include "platform/esdk2/safearrayhelper.h"

#include <QtTest>

using ESDK2::FakeBackend;
using ESDK2::ModACOS;
using ESDK2::SpoilingBackend;
using ESDK2::WinsCard;

class TestPcscCardAcos : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void makeBinaryCode_data();
    void makeBinaryCode();
    void byteArray2StrA_data();
    void byteArray2StrA();
    void infoSeesReadersAndCards();
    void personalisesDefinesAndCountsMemory();
    void refusalsAreReportedWithoutTheCode();
    void failuresWithoutConnectionOrCard();
    void unsupportedOperationsSayNo();
    void rawCommandDropsTheSelectedFile();
    void definitionIndexBeyondAByteIsRefused();
    void typeAndMemoryFromTheCardInformation();
    void accountFileTakesTheCardLayout();
    void noFileSelectedIsNamed();
    void definitionsAreReadOncePerConnection();
    void commandsWithoutAnAnswer_data();
    void commandsWithoutAnAnswer();

private:
    // Needs a connected card; leaves it reconnected with the issuer code presented and its
    // definition blocks zeroed.
    void personalise(PCSCCard_ACOS &card, uint files);

    // Replaced in init for every test; kept so tests can add readers, pull cards and read the
    // command count.
    std::shared_ptr<FakeBackend> m_backend;
    // Kept to compare the card's ATR and to insert the same card into another backend.
    std::shared_ptr<Acos3Card> m_card;
    const QString m_reader = QStringLiteral("Reader A");
};

void TestPcscCardAcos::init()
{
    m_backend = std::make_shared<FakeBackend>();
    // Card and info objects created after this talk to this backend.
    ESDK2::CardBackend::install(m_backend);
    m_backend->addReader(m_reader);
    Acos3Card::Options options;
    options.memoryKb = 8;
    m_card = std::make_shared<Acos3Card>(options);
    m_backend->insertCard(m_reader, m_card);
}

void TestPcscCardAcos::cleanup()
{
    // Uninstalls the backend so the next test starts with only its own.
    ESDK2::CardBackend::install(nullptr);
}

// The new file count takes effect at the card's next reset: the connection
// is reset and the issuer code presented again before the definitions.
void TestPcscCardAcos::personalise(PCSCCard_ACOS &card, uint files)
{
    // ACOSTEST is the issuer code this card accepts; MakeBinaryCode turns it into the eight bytes
    // Verify takes.
    const QByteArray issuerCode = card.MakeBinaryCode(QStringLiteral("ACOSTEST"));
    card.Verify(ModACOS::ACOS_CODE_IC, issuerCode, false);
    card.Personalize(ModACOS::ACOS_PERSOPT_ACCOUNT, 0x40, files, false);
    // Resetting on disconnect is what makes the new file count take effect at the following
    // Connect.
    card.SetConnectionDisconnectDisposition(WinsCard::SCARD_RESET_CARD);
    card.Disconnect();
    card.Connect();
    // The reset drops the earlier verification, so the issuer code is presented again.
    card.Verify(ModACOS::ACOS_CODE_IC, issuerCode, false);
    // Clears the definition blocks from the first one on, so no file definitions are left over.
    card.ZeroAllFileDefinitionBlocksFrom(0);
}

void TestPcscCardAcos::makeBinaryCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    // Text longer than eight characters gives an empty array; shorter text is padded with FF bytes
    // up to eight, so an empty text gives eight FF bytes.
    QTest::newRow("nine characters") << QStringLiteral("123456789") << QByteArray();
    QTest::newRow("four characters")
        << QStringLiteral("abcd") << QByteArray::fromHex("61626364FFFFFFFF");
    QTest::newRow("eight characters") << QStringLiteral("12345678") << QByteArray("12345678");
    QTest::newRow("empty") << QString() << QByteArray(8, char(0xFF));
}

void TestPcscCardAcos::makeBinaryCode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    PCSCCard_ACOS card;
    QCOMPARE(card.MakeBinaryCode(text), expected);
}

void TestPcscCardAcos::byteArray2StrA_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Conversion stops at the first zero byte, so the zero-filled rest of a 32-byte record is
    // dropped.
    QByteArray record(32, 0);
    record.replace(0, 3, "abc");
    QTest::newRow("record with zero bytes") << record << QStringLiteral("abc");
    QTest::newRow("no zero byte") << QByteArray("xyz") << QStringLiteral("xyz");
    // Bytes are read as Latin-1, and the e after the zero byte is never reached.
    QTest::newRow("latin-1 byte") << QByteArray("\xE9t\0e", 4) << QStringLiteral("\u00E9t");
}

void TestPcscCardAcos::byteArray2StrA()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(SafeArrayHelper().ByteArray2StrA(bytes), expected);
}

void TestPcscCardAcos::infoSeesReadersAndCards()
{
    m_backend->addReader(QStringLiteral("Reader B"));
    PCSCInfo info;
    // Readers are listed in the order they were added.
    QCOMPARE(info.ListReaders(), QStringList({ m_reader, QStringLiteral("Reader B") }));
    QVERIFY(info.IsCardInserted(m_reader));
    // An empty reader and an unknown reader both report no card; the empty reader also gives an
    // empty ATR.
    QVERIFY(!info.IsCardInserted(QStringLiteral("Reader B")));
    QVERIFY(!info.IsCardInserted(QStringLiteral("No such reader")));
    QCOMPARE(info.GetCardATR(m_reader), m_card->atr());
    QVERIFY(info.GetCardATR(QStringLiteral("Reader B")).isEmpty());
    uint state = 0;
    // Told the reader was last seen empty, the call reports the card as present and the state as
    // changed.
    QVERIFY(info.GetStatusChange(m_reader, 0, WinsCard::SCARD_STATE_EMPTY, state));
    QCOMPARE(state, uint(WinsCard::SCARD_STATE_PRESENT | WinsCard::SCARD_STATE_CHANGED));
}

void TestPcscCardAcos::personalisesDefinesAndCountsMemory()
{
    PCSCCard_ACOS card;
    QSignalSpy errors(&card, &PCSCCard::exception);
    card.SetConnectionReader(m_reader);
    card.Connect();
    QCOMPARE(card.ATR(), m_card->atr());
    card.BeginTransaction();
    QCOMPARE(card.GetVersion(), uint(ModACOS::ACOS_TYPE_3_8K));
    QCOMPARE(card.GetSerialNumber(), QByteArray::fromHex("4143533300000001"));
    card.EndTransaction();
    personalise(card, 3);
    card.BeginTransaction();
    uint option = 0, security = 0, files = 0;
    // The account option given in personalise reads back as 1, alongside the security option and
    // the file count.
    card.ReadPersonalizationOptions(option, security, files);
    QCOMPARE(option, 1u);
    QCOMPARE(security, 0x40u);
    QCOMPARE(files, 3u);
    uint total = 0, free = 0;
    card.GetMemorySpace(total, free);
    // Three definition blocks take 7 bytes each: 8192 − 21 = 8171 bytes free, and 8171 / 32 = 255
    // records of 32 bytes fit.
    QCOMPARE(total, 8192u);
    QCOMPARE(free, 8192u - 3 * 7);
    QCOMPARE(card.GetMaximumFileRecordsCount(32), (8192u - 21) / 32);
    // Four records of 32 bytes take 128 bytes and the binary file its 100, so free falls to 8192 −
    // 21 − 128 − 100 = 7943.
    card.WriteFileDefinitionBlockEx(1, 0xF001, 32, 4, 0, 0x40, 0x40, 0);
    QCOMPARE(card.WriteBinaryFileDefinitionBlock(2, 0xF002, 100, 0, 0x40, 0), 100u);
    card.GetMemorySpace(total, free);
    QCOMPARE(free, 8192u - 21 - 128 - 100);
    const ESDK2::FileInfo record = card.ReadFileDefinitionBlockEx(1);
    QCOMPARE(record.index, quint8(1));
    QCOMPARE(record.FID, 0xF001u);
    QCOMPARE(record.recordLength, 32u);
    QCOMPARE(record.recordCount, 4u);
    QCOMPARE(record.readSA, 0x40u);
    const ESDK2::FileInfo binary = card.ReadFileDefinitionBlockEx(2);
    QCOMPARE(binary.binaryFileSize, 100u);
    // A binary definition is marked by the ACOS_FA_BINARY access flag.
    QCOMPARE(binary.accessFlags, uint(ModACOS::ACOS_FA_BINARY));
    // SelectFile returns the definition block number of the file it selected, here block 1.
    QCOMPARE(card.SelectFile(0xF001), 1u);
    card.WriteSecurityFile(ModACOS::ACOS_SFN_PIN, QByteArray("87654321"));
    card.Verify(ModACOS::ACOS_CODE_PIN, QByteArray("87654321"), false);
    card.SelectFile(0xF001);
    card.WriteRecord(2, QByteArray(32, 'k'));
    card.ReadRecord(2, 32);
    // Response holds the record data followed by the two status word bytes that StatusWord also
    // gives.
    QCOMPARE(card.Response(), QByteArray(32, 'k') + QByteArray::fromHex("9000"));
    QCOMPARE(card.StatusWord(), 0x9000u);
    card.EndTransaction();
    card.Disconnect();
    QCOMPARE(errors.count(), 0);
}

void TestPcscCardAcos::refusalsAreReportedWithoutTheCode()
{
    PCSCCard_ACOS card;
    QSignalSpy errors(&card, &PCSCCard::exception);
    card.SetConnectionReader(m_reader);
    card.Connect();
    // A wrong issuer code is reported with the card's status word as the error code; the text
    // carries the tries left but not the code that was sent.
    card.Verify(ModACOS::ACOS_CODE_IC, QByteArray("WRONGIC!"), false);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0][0].toInt(), 0x63C7);
    QCOMPARE(errors[0][1].toString(), QStringLiteral("ESDK2.PCSCCard_ACOS"));
    const QString text = errors[0][2].toString();
    QVERIFY2(text.contains(QStringLiteral("7 tries left")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("WRONGIC")));
    QCOMPARE(card.StatusWord(), 0x63C7u);

    // A code that is not eight bytes is refused as an invalid parameter.
    card.Verify(ModACOS::ACOS_CODE_IC, QByteArray("short"), false);
    QCOMPARE(errors.count(), 2);
    QCOMPARE(errors[1][0].toInt(), int(WinsCard::SCARD_E_INVALID_PARAMETER));

    // With no issuer code presented the card refuses personalisation, so the file count stays 0.
    card.Personalize(1, 0, 5, false);
    QCOMPARE(errors.count(), 3);
    QCOMPARE(errors[2][0].toInt(), 0x6982);
    uint option = 0, security = 0, files = 0;
    card.ReadPersonalizationOptions(option, security, files);
    QCOMPARE(files, 0u);
}

void TestPcscCardAcos::failuresWithoutConnectionOrCard()
{
    PCSCCard_ACOS card;
    QSignalSpy errors(&card, &PCSCCard::exception);
    // Before Connect there is no handle, so the command fails with INVALID_HANDLE and leaves no
    // response.
    card.ReadRecord(0, 32);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0][0].toInt(), int(WinsCard::SCARD_E_INVALID_HANDLE));
    QVERIFY(card.Response().isEmpty());

    card.SetConnectionReader(m_reader);
    card.Connect();
    // Pulling the card after Connect makes the next command fail with REMOVED_CARD.
    m_backend->removeCard(m_reader);
    QCOMPARE(card.GetSerialNumber(), QByteArray());
    QCOMPARE(errors.count(), 2);
    QCOMPARE(errors[1][0].toInt(), int(WinsCard::SCARD_W_REMOVED_CARD));
    // Both outputs start at 1 so the test can see GetMemorySpace set them to 0 on failure.
    uint total = 1, free = 1;
    card.GetMemorySpace(total, free);
    QCOMPARE(total, 0u);
    QCOMPARE(free, 0u);
    card.Disconnect();

    // Connecting again to a reader with no card fails with NO_SMARTCARD.
    card.Connect();
    QCOMPARE(errors.last()[0].toInt(), int(WinsCard::SCARD_E_NO_SMARTCARD));
}

void TestPcscCardAcos::unsupportedOperationsSayNo()
{
    PCSCCard_ACOS card;
    QSignalSpy errors(&card, &PCSCCard::exception);
    card.SetConnectionReader(m_reader);
    card.Connect();
    // The count taken here shows that none of the three calls below reaches the card.
    const int before = m_backend->commandCount();
    card.Verify(ModACOS::ACOS_CODE_PIN, QByteArray("12345678"), true);
    QCOMPARE(card.MutualAuthenticate1(QByteArray(8, 1), QByteArray(8, 2)), QByteArray());
    card.WriteSecurityFile3(5, QByteArray(16, 0));
    // The three calls give two errors, the first being READER_UNSUPPORTED.
    QCOMPARE(errors.count(), 2);
    QCOMPARE(errors[0][0].toInt(), int(WinsCard::SCARD_E_READER_UNSUPPORTED));
    QCOMPARE(m_backend->commandCount(), before);
}

// Inside a transaction the card object remembers the file it selected; a
// command sent raw may select another one.
void TestPcscCardAcos::rawCommandDropsTheSelectedFile()
{
    PCSCCard_ACOS card;
    QSignalSpy errors(&card, &PCSCCard::exception);
    card.SetConnectionReader(m_reader);
    card.Connect();
    card.BeginTransaction();
    card.Verify(ModACOS::ACOS_CODE_IC, card.MakeBinaryCode(QStringLiteral("ACOSTEST")), false);
    card.WriteSecurityFile(ModACOS::ACOS_SFN_PIN, QByteArray("11111111"));
    // Sent raw, past the card object's own tracking of the selected file; the card accepts it.
    card.Transmit(QByteArray::fromHex("80A4000002FF02"), 0);
    QCOMPARE(card.StatusWord(), 0x9000u);
    // This write must select the PIN file again instead of relying on its earlier selection;
    // Verify with the new PIN then shows the write reached the PIN file.
    card.WriteSecurityFile(ModACOS::ACOS_SFN_PIN, QByteArray("22222222"));
    QCOMPARE(errors.count(), 0);
    card.Verify(ModACOS::ACOS_CODE_PIN, QByteArray("22222222"), false);
    QCOMPARE(card.StatusWord(), 0x9000u);
    card.EndTransaction();
}

// A file definition block number is one byte on the card: 256 is not block 0.
void TestPcscCardAcos::definitionIndexBeyondAByteIsRefused()
{
    PCSCCard_ACOS card;
    QSignalSpy errors(&card, &PCSCCard::exception);
    card.SetConnectionReader(m_reader);
    card.Connect();
    personalise(card, 1);
    // Block 0 gets a definition first, so the test can see that the refused 256 did not zero it.
    card.WriteFileDefinitionBlockEx(0, 0xF000, 32, 1, 0, 0x40, 0x40, 0);
    QCOMPARE(errors.count(), 0);
    const int commands = m_backend->commandCount();
    // 256 does not fit the one-byte block number, so it is refused as an invalid parameter without
    // any command being sent.
    card.ZeroFileDefinitionBlock(256);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0][0].toInt(), int(WinsCard::SCARD_E_INVALID_PARAMETER));
    QCOMPARE(m_backend->commandCount(), commands);
    QCOMPARE(card.ReadFileDefinitionBlockEx(0).FID, 0xF000u);
}

// A real ACOS3 card gives its EEPROM size through its own card information
// command; its version answer holds the family, not the size.
void TestPcscCardAcos::typeAndMemoryFromTheCardInformation()
{
    Acos3Card::Options options;
    options.memoryKb = 32;
    // A 32 KB card replaces the one init inserted.
    m_backend->insertCard(m_reader, std::make_shared<Acos3Card>(options));
    PCSCCard_ACOS card;
    QSignalSpy errors(&card, &PCSCCard::exception);
    card.SetConnectionReader(m_reader);
    card.Connect();
    // Clearing here leaves only the commands GetVersion sends, which must be exactly these two in
    // this order.
    m_backend->clearCommands();
    QCOMPARE(card.GetVersion(), uint(ModACOS::ACOS_TYPE_3_32K));
    QCOMPARE(m_backend->commands(),
        QList<QByteArray>(
            { QByteArray::fromHex("8014060008"), QByteArray::fromHex("8014050000") }));
    uint total = 0, free = 0;
    card.GetMemorySpace(total, free);
    // With no blocks defined all 32768 bytes are free, and 32768 / 32 = 1024 records fit.
    QCOMPARE(total, 32768u);
    QCOMPARE(free, 32768u);
    QCOMPARE(card.GetMaximumFileRecordsCount(32), 1024u);
    QCOMPARE(errors.count(), 0);
}

void TestPcscCardAcos::accountFileTakesTheCardLayout()
{
    PCSCCard_ACOS card;
    QSignalSpy errors(&card, &PCSCCard::exception);
    card.SetConnectionReader(m_reader);
    card.Connect();
    card.Verify(ModACOS::ACOS_CODE_IC, card.MakeBinaryCode(QStringLiteral("ACOSTEST")), false);
    // The records read below show the layout: the second argument in records 0 and 2, the third in
    // the first three bytes of record 4, the first in record 5, and the last two in records 6 and
    // 7.
    card.InitAccount(0x01020304, 0x000500, 0x000900, 7, 9);
    QCOMPARE(errors.count(), 0);
    const QList<QByteArray> expected
        = { QByteArray::fromHex("00000500"), QByteArray::fromHex("00000000"),
              QByteArray::fromHex("00000500"), QByteArray::fromHex("00000000"),
              QByteArray::fromHex("00090000"), QByteArray::fromHex("01020304"),
              QByteArray::fromHex("00000007"), QByteArray::fromHex("00000009") };
    card.SelectFile(ModACOS::ACOS_FID_ACCOUNT);
    for (int i = 0; i < expected.size(); ++i) {
        // Each record is read as four bytes; Response also carries the status word, hence left(4).
        card.ReadRecord(uint(i), 4);
        QCOMPARE(card.Response().left(4), expected[i]);
    }
    // A second argument of 0x1000000 is refused as an invalid parameter.
    card.InitAccount(0x21, 0x1000000, 0, 0, 0);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0][0].toInt(), int(WinsCard::SCARD_E_INVALID_PARAMETER));
}

void TestPcscCardAcos::noFileSelectedIsNamed()
{
    PCSCCard_ACOS card;
    QSignalSpy errors(&card, &PCSCCard::exception);
    card.SetConnectionReader(m_reader);
    card.Connect();
    // No file has been selected since Connect, so ReadRecord fails with the card's status word as
    // the code.
    card.ReadRecord(0, 4);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0][0].toInt(), 0x6985);
    // The text names the method, the status word in hex and its meaning.
    QCOMPARE(errors[0][2].toString(),
        QStringLiteral("ReadRecord: the card answered 6985, no file selected"));
}

// On a real reader every command costs: the definitions are read once per
// connection and kept up to date by the writes made through the object.
void TestPcscCardAcos::definitionsAreReadOncePerConnection()
{
    PCSCCard_ACOS card;
    QSignalSpy errors(&card, &PCSCCard::exception);
    card.SetConnectionReader(m_reader);
    card.Connect();
    personalise(card, 3);
    card.BeginTransaction();
    uint total = 0, free = 0;
    // The first look reads the definitions from the card: 3 blocks of 7 bytes leave 8192 − 21 =
    // 8171 free.
    card.GetMemorySpace(total, free);
    QCOMPARE(free, 8192u - 3 * 7);
    const int afterFirstLook = m_backend->commandCount();
    card.WriteFileDefinitionBlockEx(0, 0xF000, 32, 2, 0, 0x40, 0x40, 0);
    // Two records of 32 bytes leave 8171 − 64 = 8107 free, and 8107 / 32 = 253 more records fit.
    QCOMPARE(card.GetMaximumFileRecordsCount(32), (8192u - 3 * 7 - 64) / 32);
    QCOMPARE(card.ReadFileDefinitionBlockEx(0).recordCount, 2u);
    card.GetMemorySpace(total, free);
    QCOMPARE(free, 8192u - 3 * 7 - 64);
    // Only the write: the definition file is still selected.
    QCOMPARE(m_backend->commandCount(), afterFirstLook + 1);

    // A new file count waits for the card's reset.
    card.Personalize(ModACOS::ACOS_PERSOPT_ACCOUNT, 0, 5, false);
    // Until the reset, free memory still counts 3 blocks.
    card.GetMemorySpace(total, free);
    QCOMPARE(free, 8192u - 3 * 7 - 64);
    card.EndTransaction();
    card.SetConnectionDisconnectDisposition(WinsCard::SCARD_RESET_CARD);
    card.Disconnect();
    card.Connect();
    card.GetMemorySpace(total, free);
    // After the reset the definitions are read again: 5 blocks of 7 bytes and the 64-byte file
    // leave 8192 − 35 − 64 = 8093 free.
    QCOMPARE(free, 8192u - 5 * 7 - 64);
    QCOMPARE(errors.count(), 0);
}

void TestPcscCardAcos::commandsWithoutAnAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<uint>("result");
    QTest::addColumn<bool>("pulled");
    QTest::addColumn<uint>("reported");

    // In these rows a pulled card is reported as REMOVED_CARD and any other short or failed answer
    // as UNRESPONSIVE_CARD, whatever result the reader gave.
    const uint unresponsive = WinsCard::SCARD_W_UNRESPONSIVE_CARD;
    const uint removed = WinsCard::SCARD_W_REMOVED_CARD;
    const uint readerFailed = WinsCard::SCARD_F_COMM_ERROR;
    QTest::newRow("no bytes, card in") << QByteArray() << 0u << false << unresponsive;
    // One byte is less than a status word, so it counts as no answer.
    QTest::newRow("one byte, card in") << QByteArray(1, '\x90') << 0u << false << unresponsive;
    QTest::newRow("no bytes, card pulled") << QByteArray() << 0u << true << removed;
    QTest::newRow("reader failed, card in") << QByteArray() << readerFailed << false << unresponsive;
    QTest::newRow("reader failed, card pulled") << QByteArray() << readerFailed << true << removed;
}

// An answer has at least its status word: a command that brought less, or
// that the reader failed, is told as a card pulled or as a card that does not
// answer, never as a status word the card did not send.
void TestPcscCardAcos::commandsWithoutAnAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(uint, result);
    QFETCH(bool, pulled);
    QFETCH(uint, reported);
    // A SpoilingBackend replaces the installed FakeBackend for this test; it serves the same card
    // but can spoil one command.
    auto backend = std::make_shared<SpoilingBackend>();
    ESDK2::CardBackend::install(backend);
    backend->addReader(m_reader);
    backend->insertCard(m_reader, m_card);
    PCSCCard_ACOS card;
    QSignalSpy errors(&card, &PCSCCard::exception);
    card.SetConnectionReader(m_reader);
    card.Connect();
    // The next command brings these bytes and this result, and when a reader name is given that
    // reader's card is pulled.
    backend->spoilNext(answer, result, pulled ? m_reader : QString());
    // The select returns 0, gives exactly one error and leaves no response.
    QCOMPARE(card.SelectFile(ModACOS::ACOS_FID_PERSONALIZATION), 0u);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(uint(errors[0][0].toInt()), reported);
    QVERIFY(card.Response().isEmpty());
}

QTEST_GUILESS_MAIN(TestPcscCardAcos)
#include "testpcsccardacos.moc"

