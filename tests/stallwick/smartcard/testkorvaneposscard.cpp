/*
 * Drives KorvanePosSCard, which writes and reads user data on a card, through a fake PC/SC backend
 * that holds a simulated Acos3 card. Before each test, init puts a fresh card profile in a
 * temporary folder and installs a FakeBackend as the current backend, with one reader and a blank
 * card in it; cleanup uninstalls the backend. Most tests connect to the currentAction signal to
 * collect the progress lines the card layer emits. They then check those lines, lastError, the
 * backend's command and connection counts, and the records left on the simulated card. Every write
 * goes through the write helper, so any read that follows in the same test sees the data that
 * helper wrote.
 */
#include "cardtestkit.h"
#include "fakebackend.h"
#include "fifowatchdog.h"
#include "filesizelimit.h"
#include "spoilingbackend.h"
#include "platform/esdk2/winscard.h"
#include "stallwick/smartcard/korvaneposscard.h"
#include "stallwick/smartcard/pinlistfile.h"
#include "testhome.h"

#include <QtTest>
#include <memory>

#include <sys/stat.h>

using ESDK2::FakeBackend;
using ESDK2::SpoilingBackend;

namespace {

// The only reader the backend gets; every write, read and report names it, and several expected
// progress lines embed it.
const QString reader = QStringLiteral("Reader A");
// PIN of the sample data, eight ASCII digits, so toLatin1 gives the exact bytes that the
// PIN-protected records are checked with.
const QString pin = QStringLiteral("24681357");
// Separator that the PIN list file must begin with, followed by CR LF and the date field, as
// pinListEntries checks.
const QString frame = QStringLiteral("---------------------------------");

// The user data that write stores unless a test passes another. The login holds a Latin-1 letter
// above ASCII, so the single-byte path is exercised, and every value fits a 32-byte record.
CardUserData sampleData()
{
    CardUserData data;
    data.pointId = QStringLiteral("1042");
    data.login = QStringLiteral("m\u00fcller");
    data.password = QStringLiteral("Pa55-word");
    data.key = QStringLiteral("K3y-material");
    data.pin = pin;
    return data;
}

// Builds the exact currentAction sequence of a successful write on a blank card, ending with the
// PIN list save that names pinList. The texts, including the spelling "complite", must match the
// card layer character for character, because blankCardWrite compares whole lists.
QStringList blankWriteLines(const QString &pinList)
{
    QStringList lines { "Start save user data to scard from reader " + reader, "Connect to reader",
        "Submit IC code", "Personalize scard", "Reconnect to scard", "Submit IC code" };
    for (const char *role :
        { "IC", "PIN", "CARD", "TERM", "RND", "AC1", "AC2", "AC3", "AC4", "AC5" })
        lines << QStringLiteral("Write security code ") + QLatin1String(role);
    for (const char *role : { "DEBIT", "CREDIT", "INQUIRE", "REVOKE" })
        lines << QStringLiteral("Write account security code ") + QLatin1String(role);
    lines << "Set balance and Max balance = 0";
    // i runs from 0 to 4, giving "Write F000 file definition" through "Write F004 file
    // definition", one line for each user record.
    for (int i = 0; i < 5; ++i)
        lines << QStringLiteral("Write F00%1 file definition").arg(i);
    lines << "Submit PIN code"
          << "Write PointId to file F000"
          << "Write Login to file F001"
          << "Write Password to file F002"
          << "Write UserId to file F003"
          << "Write Key to file F004";
    // Post-increment pairs each record with its file in order, so PointId is read back from F000
    // and Key from F004.
    int file = 0;
    for (const char *record : { "PointId", "Login", "Password", "UserId", "Key" })
        lines << QStringLiteral("Read back %1 from file F00%2")
                     .arg(QLatin1String(record))
                     .arg(file++);
    lines << "Disconnect from reader"
          << "Save user data to file \"" + pinList + "\""
          << "Save user data to scard complite";
    return lines;
}

// A value as a record comes back from the card: padded with zero bytes up to 32. leftJustified
// never truncates, so a longer value would be returned whole.
QByteArray record(const QByteArray &value)
{
    return value.leftJustified(32, '\0');
}

// Another program asks the card in the reader for its serial number, on a
// connection of its own; true when the card answered it.
bool otherProgramGetsTheCard()
{
    using ESDK2::WinsCard;
    // Looks up whatever backend is installed, so it reaches the same FakeBackend or
    // SpoilingBackend that the card layer under test is using.
    const std::shared_ptr<ESDK2::CardBackend> cards = ESDK2::CardBackend::current();
    ESDK2::CardBackend::Handle handle = 0;
    quint32 protocol = 0;
    // Asks for shared access. If the card layer holds the card at this moment, connect fails and
    // the probe counts as not getting in.
    if (cards->connect(
            reader, WinsCard::SCARD_SHARE_SHARED, WinsCard::SCARD_PROTOCOL_T0, handle, protocol)
        != WinsCard::SCARD_S_SUCCESS)
        return false;
    QByteArray answer;
    const quint32 result = cards->transmit(handle, QByteArray::fromHex("8014000008"), answer);
    // Leaves the card as it is on disconnect, so probing from inside a progress signal does not
    // reset the card under the running sequence.
    cards->disconnect(handle, WinsCard::SCARD_LEAVE_CARD);
    return result == WinsCard::SCARD_S_SUCCESS;
}

} // namespace

// Each private slot is a test or the row table of its test; Qt Test runs init before each row and
// cleanup after it.
class TestKorvanePosSCard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void checkUserData_data();
    void checkUserData();
    void toFixedBytes_data();
    void toFixedBytes();
    void randomFillsDiffer();
    void blankCardWrite();
    void rewriteWithTheSameProfile();
    void keyTooLongLeavesItsRecordEmpty();
    void cardsNotHoldingTheWriteFailIt_data();
    void cardsNotHoldingTheWriteFailIt();
    void writeFailures_data();
    void writeFailures();
    void commandsWithoutAnAnswerFailTheirStep_data();
    void commandsWithoutAnAnswerFailTheirStep();
    void fifoInPlaceOfAFile_data();
    void fifoInPlaceOfAFile();
    void linkInPlaceOfThePinList_data();
    void linkInPlaceOfThePinList();
    void pinListEntries();
    void pinListFailureSaysWhy();
    void readBack();
    void noOtherProgramBetweenConnectAndDisconnect_data();
    void noOtherProgramBetweenConnectAndDisconnect();
    void wrongPinReadsNothing();
    void recordsOfAnotherLengthFailTheRead_data();
    void recordsOfAnotherLengthFailTheRead();
    void foreignCardsGetNoPin_data();
    void foreignCardsGetNoPin();
    void noSecretInAnyText();
    void cardReportSaysWhatTheCardIs();

private:
    // Defaults to sampleData, so most tests write the same profile and can check its records by
    // value.
    bool write(KorvanePosSCard &card, const CardUserData &data = sampleData());
    QString pinListPath() const;

    // Holds the card profile and the PIN list. It is replaced in every init, so no test sees files
    // left by another.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Installed as the current backend. It counts connections and commands and lets tests insert
    // and remove cards in the reader.
    std::shared_ptr<FakeBackend> m_backend;
    // The simulated card in the reader. Tests read its records and codes directly, bypassing the
    // backend and its counters.
    std::shared_ptr<Acos3Card> m_card;
    // Progress lines collected from currentAction; emptied by init for each test row.
    QStringList m_lines;
};

void TestKorvanePosSCard::init()
{
    // Assigning a new folder destroys the previous QTemporaryDir, which removes its files along
    // with it.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(CardTestKit::installProfile(m_folder->filePath(QStringLiteral("cardprofile.conf"))));
    m_backend = std::make_shared<FakeBackend>(5);
    // The card layer and otherProgramGetsTheCard both find the backend through
    // CardBackend::current, so it is installed before any card operation.
    ESDK2::CardBackend::install(m_backend);
    m_backend->addReader(reader);
    // A fresh card built from the blank options, so every test starts on a card that has not been
    // personalised.
    m_card = std::make_shared<Acos3Card>(CardTestKit::blankCard());
    m_backend->insertCard(reader, m_card);
    m_lines.clear();
}

void TestKorvanePosSCard::cleanup()
{
    // Uninstalls the backend, so a later test cannot reach this one's card through
    // CardBackend::current.
    ESDK2::CardBackend::install(nullptr);
}

QString TestKorvanePosSCard::pinListPath() const
{
    // Sits in a data subfolder that does not exist until a write makes it. writeFailures blocks
    // that folder by putting a plain file named data in its place.
    return m_folder->filePath(QStringLiteral("data/StallwickPINS.txt"));
}

// Sets the profile path again before each write, so a card object written twice uses the same
// installed profile. Callers read lastError to learn why a write returned false.
bool TestKorvanePosSCard::write(KorvanePosSCard &card, const CardUserData &data)
{
    card.setProfilePath(m_folder->filePath(QStringLiteral("cardprofile.conf")));
    return card.writeUserData(reader, data, pinListPath());
}

// Each row gives the fields and the exact message checkUserData must return; an empty message
// means valid. The row with a bad point id and no login expects the login message, so login is
// judged before point id. Login, password and point id pass at 32 characters and fail at 33. A PIN
// must be exactly eight ASCII digits: seven, ten, a leading minus, a letter or fullwidth digits
// all fail. Login and password fail on characters above U+00FF and on tab or line feed.
void TestKorvanePosSCard::checkUserData_data()
{
    QTest::addColumn<QString>("pointId");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("message");

    // A default QString is empty, which is what checkUserData returns for valid data.
    const QString ok;
    const QString pointIdMessage = "PointID not entered or too big or not is number";
    const QString loginMessage = "Login not entered or too big";
    const QString passwordMessage = "Password not entered or too big";
    const QString pinMessage = "PIN empty or less important digits 8.";
    const QString loginChar = "Login has a character that a card cannot hold";
    const QString passwordChar = "Password has a character that a card cannot hold";
    QTest::newRow("valid") << "42"
                           << "ivan"
                           << "pw"
                           << "12345678" << ok;
    QTest::newRow("Latin-1 login") << "42"
                                   << "m\u00fcller"
                                   << "pw"
                                   << "12345678" << ok;
    QTest::newRow("point id with a letter") << "4a2"
                                            << "ivan"
                                            << "pw"
                                            << "12345678" << pointIdMessage;
    QTest::newRow("point id with a letter, no login") << "4a2"
                                                      << ""
                                                      << "pw"
                                                      << "12345678" << loginMessage;
    QTest::newRow("empty point id") << ""
                                    << "ivan"
                                    << "pw"
                                    << "12345678" << pointIdMessage;
    QTest::newRow("point id of 33 digits") << QString(33, '1') << "ivan"
                                           << "pw"
                                           << "12345678" << pointIdMessage;
    QTest::newRow("login of 32") << "1" << QString(32, 'l') << "pw"
                                 << "12345678" << ok;
    QTest::newRow("login of 33") << "1" << QString(33, 'l') << "pw"
                                 << "12345678" << loginMessage;
    QTest::newRow("password of 32") << "1"
                                    << "l" << QString(32, 'p') << "12345678" << ok;
    QTest::newRow("password of 33") << "1"
                                    << "l" << QString(33, 'p') << "12345678" << passwordMessage;
    QTest::newRow("PIN of 7 digits") << "1"
                                     << "l"
                                     << "p"
                                     << "1234567" << pinMessage;
    QTest::newRow("minus and seven digits") << "1"
                                            << "l"
                                            << "p"
                                            << "-1234567" << pinMessage;
    QTest::newRow("PIN of 10 digits") << "1"
                                      << "l"
                                      << "p"
                                      << "1234567890" << pinMessage;
    QTest::newRow("PIN with a letter") << "1"
                                       << "l"
                                       << "p"
                                       << "1234567a" << pinMessage;
    QTest::newRow("PIN of wide digits")
        << "1"
        << "l"
        << "p" << QStringLiteral("\uff11\uff12\uff13\uff14\uff15\uff16\uff17\uff18") << pinMessage;
    QTest::newRow("login above U+00FF") << "1"
                                        << "\u0418van"
                                        << "p"
                                        << "12345678" << loginChar;
    QTest::newRow("login with a tab") << "1"
                                      << "iv\tan"
                                      << "p"
                                      << "12345678" << loginChar;
    QTest::newRow("password with a line feed") << "1"
                                               << "l"
                                               << "pass\nword"
                                               << "12345678" << passwordChar;
    QTest::newRow("password above U+00FF") << "1"
                                           << "l"
                                           << "\u20acuro"
                                           << "12345678" << passwordChar;
    // A Unicode digit outside ASCII does not count as a number for the point id.
    QTest::newRow("point id above U+00FF") << "\u0661"
                                           << "l"
                                           << "p"
                                           << "12345678" << pointIdMessage;
}

void TestKorvanePosSCard::checkUserData()
{
    QFETCH(QString, pointId);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, pin);
    QFETCH(QString, message);
    CardUserData data;
    data.pointId = pointId;
    data.login = login;
    data.password = password;
    data.pin = pin;
    // The key is set above Latin-1 and with a tab. Since every row still expects only its own
    // field's message, this shows checkUserData does not judge the key.
    data.key = QStringLiteral("\u0100 anything \t goes");
    QCOMPARE(KorvanePosSCard::checkUserData(data), message);
}

void TestKorvanePosSCard::toFixedBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("padded") << "abc" << 5 << QByteArray::fromHex("6162630000");
    QTest::newRow("never cut") << QString(40, 'x') << 32 << QByteArray(40, 'x');
    QTest::newRow("above U+00FF is 0") << "a\u0100b" << 4 << QByteArray::fromHex("61006200");
    QTest::newRow("Latin-1 byte") << "\u00e9" << 2 << QByteArray::fromHex("e900");
    QTest::newRow("empty") << "" << 0 << QByteArray();
}

void TestKorvanePosSCard::toFixedBytes()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QByteArray, bytes);
    QCOMPARE(KorvanePosSCard::toFixedBytes(text, n), bytes);
}

// Only requires the key or the PIN to differ between two fills, since two random eight-digit PINs
// could match by chance.
void TestKorvanePosSCard::randomFillsDiffer()
{
    CardUserData first, second;
    first.fillWithRandomDigits();
    second.fillWithRandomDigits();
    QCOMPARE(first.pin.size(), 8);
    QCOMPARE(first.key.size(), 32);
    QVERIFY(KorvanePosSCard::isValidPin(first.pin));
    QVERIFY(first.key != second.key || first.pin != second.pin);
}

// Apart from the progress lines and records, the write must leave lastError empty and no
// connection open. F003 holds "1", a UserId written by the card layer although sampleData sets
// none. The record for the login must hold the single Latin-1 byte of ü, not UTF-8. The
// acceptsCode checks confirm that codes from the installed profile were stored at the given
// indexes.
void TestKorvanePosSCard::blankCardWrite()
{
    KorvanePosSCard card;
    connect(&card, &KorvanePosSCard::currentAction, this,
        [this](const QString &line) { m_lines << line; });
    QVERIFY2(write(card), qPrintable(card.lastError()));
    QCOMPARE(m_lines, blankWriteLines(pinListPath()));
    QVERIFY(card.lastError().isEmpty());
    QCOMPARE(m_backend->connectionCount(), 0);

    const QByteArray pinBytes = pin.toLatin1();
    QCOMPARE(CardTestKit::userRecord(*m_card, 0xF000, pinBytes), record("1042"));
    QCOMPARE(CardTestKit::userRecord(*m_card, 0xF001, pinBytes), record("m\xfcller"));
    QCOMPARE(CardTestKit::userRecord(*m_card, 0xF002, pinBytes), record("Pa55-word"));
    QCOMPARE(CardTestKit::userRecord(*m_card, 0xF003, pinBytes), record("1"));
    QCOMPARE(CardTestKit::userRecord(*m_card, 0xF004, pinBytes), record("K3y-material"));
    QVERIFY(CardTestKit::acceptsCode(*m_card, 7, "STWK-IC1"));
    QVERIFY(CardTestKit::acceptsCode(*m_card, 1, "AppCode1"));
    QVERIFY(CardTestKit::acceptsCode(*m_card, 5, "AppCode5"));
}

// A second write on a card the first write already personalised must succeed with the same profile
// and replace the records. The new login is read with the new PIN.
void TestKorvanePosSCard::rewriteWithTheSameProfile()
{
    KorvanePosSCard card;
    QVERIFY2(write(card), qPrintable(card.lastError()));
    CardUserData other = sampleData();
    other.login = QStringLiteral("second");
    other.pin = QStringLiteral("11112222");
    QVERIFY2(write(card, other), qPrintable(card.lastError()));
    QCOMPARE(CardTestKit::userRecord(*m_card, 0xF001, "11112222"), record("second"));
}

// writeUserData's fourth argument, 148, reappears in the message as the key's size in bytes, not
// the key's 100 characters. The write still succeeds but skips the key's write line. F004 is left
// as 32 zero bytes while the other records are written.
void TestKorvanePosSCard::keyTooLongLeavesItsRecordEmpty()
{
    KorvanePosSCard card;
    connect(&card, &KorvanePosSCard::currentAction, this,
        [this](const QString &line) { m_lines << line; });
    card.setProfilePath(m_folder->filePath(QStringLiteral("cardprofile.conf")));
    CardUserData data = sampleData();
    data.key = QString(100, 'k');
    QVERIFY2(card.writeUserData(reader, data, pinListPath(), 148), qPrintable(card.lastError()));
    // The notice must come after the first line and before the completion line, so it is part of
    // the write rather than an error after it.
    const int keyLine
        = m_lines.indexOf("Key not written to the card: 148 bytes, the card holds 32");
    QVERIFY(keyLine > 0);
    QVERIFY(keyLine < m_lines.indexOf("Save user data to scard complite"));
    QVERIFY(!m_lines.contains("Write Key to file F004"));
    QCOMPARE(CardTestKit::userRecord(*m_card, 0xF004, pin.toLatin1()), QByteArray(32, 0));
    QCOMPARE(CardTestKit::userRecord(*m_card, 0xF002, pin.toLatin1()), record("Pa55-word"));
}

// Two faults that only show on read back: a card that acknowledges writes but keeps nothing, and
// one that answers 31 bytes for each 32-byte record.
void TestKorvanePosSCard::cardsNotHoldingTheWriteFailIt_data()
{
    QTest::addColumn<bool>("forgetsWrites");
    QTest::addColumn<int>("answered");
    QTest::addColumn<QString>("reason");

    QTest::newRow("writes acknowledged, not stored")
        << true << 0 << "the card holds other data than was written";
    QTest::newRow("records read back short")
        << false << 31 << "the card answered 31 bytes for a record of 32";
}

// A card may acknowledge a write it never stored, or give back other than
// it was given: the write fails at the read back of the first record, and
// the card is not said written.
void TestKorvanePosSCard::cardsNotHoldingTheWriteFailIt()
{
    QFETCH(bool, forgetsWrites);
    QFETCH(int, answered);
    QFETCH(QString, reason);
    // A copy of the blank options with the fault switched on. The faulty card replaces the one in
    // the reader, while m_card keeps pointing at the card from init.
    Acos3Card::Options faulty = CardTestKit::blankCard();
    faulty.forgetUserWrites = forgetsWrites;
    faulty.userRecordAnswerLength = answered;
    m_backend->insertCard(reader, std::make_shared<Acos3Card>(faulty));
    KorvanePosSCard card;
    connect(&card, &KorvanePosSCard::currentAction, this,
        [this](const QString &line) { m_lines << line; });
    // The error must be the last progress line, the completion line must be missing, and no
    // connection may stay open.
    QVERIFY(!write(card));
    QCOMPARE(card.lastError(),
        "Writing the card failed at \"Read back PointId from file F000\": " + reason);
    QCOMPARE(m_lines.last(), card.lastError());
    QVERIFY(!m_lines.contains("Save user data to scard complite"));
    QCOMPARE(m_backend->connectionCount(), 0);
}

// Columns: the step named in the error; the step whose progress line pulls the card; an issuer
// code for a card that differs from the profile; whether the profile exists; whether the PIN list
// folder can be made; a substring of the reason; and whether the PIN list file exists afterwards.
// Rows where a card step fails still expect the file, so the PIN list gets its entry before the
// error is reported.
void TestKorvanePosSCard::writeFailures_data()
{
    QTest::addColumn<QString>("failingStep");
    QTest::addColumn<QString>("pullAt");
    QTest::addColumn<QString>("cardIssuerCode");
    QTest::addColumn<bool>("profile");
    QTest::addColumn<bool>("pinListWritable");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("listed");

    // A card built with an issuer code other than the profile's refuses the submission, and the
    // error reports the remaining tries.
    QTest::newRow("IC refused") << "Submit IC code"
                                << ""
                                << "OTHER-IC" << true << true << "7 tries left" << true;
    // For each named step, the card is taken out when that step's line appears, so the step's
    // command finds no card.
    for (const char *step : { "Connect to reader", "Personalize scard", "Reconnect to scard",
             "Write security code AC3", "Write account security code CREDIT",
             "Set balance and Max balance = 0", "Write F002 file definition", "Submit PIN code",
             "Write Login to file F001", "Write Key to file F004" })
        QTest::newRow(qPrintable(QStringLiteral("card pulled at ") + step))
            << step << step << "" << true << true << "the card was taken out of the reader" << true;
    // Without a profile the write stops before touching the card, and no PIN list is made.
    QTest::newRow("no profile") << "Read card profile"
                                << ""
                                << "" << false << true << "cannot be read" << false;
    // A plain file named data stands where the PIN list folder must go, so the folder cannot be
    // made.
    QTest::newRow("PIN list unwritable") << "Open PIN list"
                                         << ""
                                         << "" << true << false << "cannot be made" << false;
}

// A FIFO in place of the profile or the PIN list would keep the write waiting
// for a peer for ever; it is refused as the file it is not, before the card.
void TestKorvanePosSCard::fifoInPlaceOfAFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("failingStep");
    QTest::addColumn<QString>("reason");

    QTest::newRow("card profile") << "cardprofile.conf"
                                  << "Read card profile"
                                  << "cannot be read";
    QTest::newRow("PIN list") << "data/StallwickPINS.txt"
                              << "Open PIN list"
                              << "cannot be opened";
}

void TestKorvanePosSCard::fifoInPlaceOfAFile()
{
    QFETCH(QString, file);
    QFETCH(QString, failingStep);
    QFETCH(QString, reason);
    // For the profile row, the file that init installed is removed first. For the PIN list row,
    // mkpath creates the data folder the FIFO goes in.
    const QString fifo = m_folder->filePath(file);
    QFile::remove(fifo);
    QVERIFY(QDir().mkpath(QFileInfo(fifo).absolutePath()));
    // mkfifo returns 0 on success, so the test stops here if the FIFO could not be made.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    KorvanePosSCard card;
    connect(&card, &KorvanePosSCard::currentAction, this,
        [this](const QString &line) { m_lines << line; });
    // Cleared so that a count of zero afterwards proves no command reached the card.
    m_backend->clearCommands();
    bool written = true;
    // written starts true, so the check below also fails if the write never ran.
    QVERIFY(finishesWithoutWaitingOn(fifo, [&] { written = write(card); }));
    QVERIFY(!written);
    const QString failure = QStringLiteral("Writing the card failed at \"%1\": ").arg(failingStep);
    QVERIFY2(card.lastError().startsWith(failure), qPrintable(card.lastError()));
    QVERIFY2(card.lastError().contains(reason), qPrintable(card.lastError()));
    QCOMPARE(m_backend->commandCount(), 0);
}

// A symbolic link in place of the PIN list is refused before the card, like a
// FIFO: no PIN is written through it, the file it names keeps its content and
// mode, and a missing one is not made.
void TestKorvanePosSCard::linkInPlaceOfThePinList_data()
{
    QTest::addColumn<bool>("dangling");

    QTest::newRow("link to a file of the user") << false;
    QTest::newRow("dangling link") << true;
}

void TestKorvanePosSCard::linkInPlaceOfThePinList()
{
    QFETCH(bool, dangling);
    // The target lives in the same temporary folder. Its mode includes group and other read, so a
    // later change of mode would show.
    const QString target = m_folder->filePath(QStringLiteral("notes.txt"));
    if (!dangling) {
        QFile notes(target);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        QVERIFY(notes.write("the user's own notes\n") > 0);
        QVERIFY(
            notes.setPermissions(ownerOnly() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    QVERIFY(QDir().mkpath(QFileInfo(pinListPath()).absolutePath()));
    // Creates a symbolic link at the PIN list path pointing at the target, after making the data
    // folder it sits in.
    QVERIFY(QFile::link(target, pinListPath()));

    KorvanePosSCard card;
    m_backend->clearCommands();
    QVERIFY(!write(card));
    QVERIFY2(card.lastError().startsWith(
                 QStringLiteral("Writing the card failed at \"Open PIN list\": ")),
        qPrintable(card.lastError()));
    QVERIFY2(card.lastError().contains("cannot be opened"), qPrintable(card.lastError()));
    QCOMPARE(m_backend->commandCount(), 0);
    // The link itself must remain, still naming the same target.
    QCOMPARE(QFileInfo(pinListPath()).symLinkTarget(), target);
    if (dangling) {
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QCOMPARE(readFileBytes(target), QByteArray("the user's own notes\n"));
        QCOMPARE(modeOf(target), ownerOnly() | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
}

void TestKorvanePosSCard::writeFailures()
{
    QFETCH(QString, failingStep);
    QFETCH(QString, pullAt);
    QFETCH(QString, cardIssuerCode);
    QFETCH(bool, profile);
    QFETCH(bool, pinListWritable);
    QFETCH(QString, reason);
    QFETCH(bool, listed);

    // Only the row for a refused issuer code swaps in a new card with that code, and m_card
    // follows it.
    if (!cardIssuerCode.isEmpty()) {
        Acos3Card::Options options;
        options.issuerCode = cardIssuerCode.toLatin1();
        m_card = std::make_shared<Acos3Card>(options);
        m_backend->insertCard(reader, m_card);
    }
    if (!profile)
        QFile::remove(m_folder->filePath(QStringLiteral("cardprofile.conf")));
    if (!pinListWritable)
        QVERIFY(QFile(m_folder->filePath(QStringLiteral("data"))).open(QIODevice::WriteOnly));

    KorvanePosSCard card;
    // Stays -1 when the failing step never appears as a progress line, as for the profile and PIN
    // list rows; the check at 534 skips those rows.
    int commandsAtStep = -1;
    // Captures by reference because commandsAtStep is local. It notes the command count when the
    // failing step's line arrives, and pulls the card when the pullAt line arrives.
    connect(&card, &KorvanePosSCard::currentAction, this, [&](const QString &line) {
        m_lines << line;
        if (line == failingStep)
            commandsAtStep = m_backend->commandCount();
        if (line == pullAt)
            m_backend->removeCard(reader);
    });
    QVERIFY(!write(card));

    const QString failure = QStringLiteral("Writing the card failed at \"%1\": ").arg(failingStep);
    QVERIFY2(card.lastError().startsWith(failure), qPrintable(card.lastError()));
    QVERIFY2(card.lastError().contains(reason), qPrintable(card.lastError()));
    QCOMPARE(m_lines.last(), card.lastError());
    QVERIFY(!m_lines.contains("Save user data to scard complite"));
    QCOMPARE(QFile::exists(pinListPath()), listed);
    // When the failing step was emitted, nothing follows it except the PIN list save (if one is
    // expected) and the error. In that step, one command is counted when the card stays in, as for
    // the refused issuer code, and none when the card was pulled as the line appeared.
    const int stepLine = m_lines.indexOf(failingStep);
    if (stepLine >= 0) {
        QStringList after { card.lastError() };
        if (listed)
            after.prepend("Save user data to file \"" + pinListPath() + "\"");
        QCOMPARE(m_lines.mid(stepLine + 1), after);
        const int sentInStep = m_backend->commandCount() - commandsAtStep;
        QCOMPARE(sentInStep, pullAt.isEmpty() ? 1 : 0);
    }
    QCOMPARE(m_backend->connectionCount(), 0);
}

void TestKorvanePosSCard::commandsWithoutAnAnswerFailTheirStep_data()
{
    QTest::addColumn<bool>("pulled");
    QTest::addColumn<QString>("reason");

    QTest::newRow("card stays in the reader") << false << "the card does not answer";
    QTest::newRow("card pulled with the command") << true << "the card was taken out of the reader";
}

// A command that brought no answer fails its step as a card that does not
// answer, or as a card taken out, never by the text of a status word or a
// PC/SC code the card did not give.
void TestKorvanePosSCard::commandsWithoutAnAnswerFailTheirStep()
{
    QFETCH(bool, pulled);
    QFETCH(QString, reason);
    // Replaces init's backend for this test only. The card from init is moved into the new backend
    // so the write finds it.
    auto spoiling = std::make_shared<SpoilingBackend>(5);
    m_backend = spoiling;
    ESDK2::CardBackend::install(m_backend);
    m_backend->addReader(reader);
    m_backend->insertCard(reader, m_card);
    const QString step = QStringLiteral("Write Login to file F001");
    KorvanePosSCard card;
    connect(&card, &KorvanePosSCard::currentAction, this, [&](const QString &line) {
        m_lines << line;
        // Makes the command after the Login step's line return an empty answer with a success
        // code. The reader's name is passed when the card is also taken out, and an empty string
        // otherwise.
        if (line == step)
            spoiling->spoilNext(
                QByteArray(), ESDK2::WinsCard::SCARD_S_SUCCESS, pulled ? reader : QString());
    });
    QVERIFY(!write(card));
    QCOMPARE(
        card.lastError(), QStringLiteral("Writing the card failed at \"%1\": ").arg(step) + reason);
    QCOMPARE(m_lines.last(), card.lastError());
    QVERIFY(!m_lines.contains("Save user data to scard complite"));
    QCOMPARE(m_backend->connectionCount(), 0);
}

void TestKorvanePosSCard::pinListEntries()
{
    KorvanePosSCard card;
    // The entry includes the time of the write, which may fall on either side of a clock tick.
    // Three orderings are accepted because the second write is never earlier than the first.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(write(card));
    QVERIFY(write(card));
    const QDateTime after = QDateTime::currentDateTime();
    const QByteArray written = readFileBytes(pinListPath());
    const QByteArray entryBefore = PinListFile::entry(sampleData(), before);
    const QByteArray entryAfter = PinListFile::entry(sampleData(), after);
    QVERIFY(written == entryBefore + entryBefore || written == entryBefore + entryAfter
        || written == entryAfter + entryAfter);
    QVERIFY(written.startsWith((frame + "\r\nDate:\t\t").toLatin1()));
    // The PIN list stores the login as UTF-8 (c3 bc for ü), unlike the Latin-1 byte on the card,
    // with CR LF line ends.
    QVERIFY(written.contains("Login:\tm\xc3\xbcller\r\nPIN:\t\t24681357\r\n"));
    // The file must be readable by its owner only, and its folder open to its owner only.
    QCOMPARE(modeOf(pinListPath()), ownerOnly());
    QCOMPARE(modeOf(QFileInfo(pinListPath()).absolutePath()), ownerOnlyFolder());
}

// The card is written and the PIN list cannot take its entry, here for a limit on the size of
// the program's files: the line before the message that sends the operator to the log names the
// system's reason, in English whatever the language.
void TestKorvanePosSCard::pinListFailureSaysWhy()
{
    KorvanePosSCard card;
    connect(&card, &KorvanePosSCard::currentAction, this,
        [this](const QString &line) { m_lines << line; });
    bool written = true;
    {
        // The limit object lives only in this block, around the write alone; it must be active, or
        // the test would not reach the failure.
        const FileSizeLimit noRoom(0);
        QVERIFY(noRoom.isActive());
        written = write(card);
    }
    QVERIFY(!written);
    const QString failure = QStringLiteral("No PIN list entry was written: The PIN list \"%1\" "
                                           "cannot be written: File too large (EFBIG)")
                                .arg(pinListPath());
    // The last three lines are the PIN list failure, the completion line (the card itself was
    // written) and lastError. write still returns false.
    QCOMPARE(m_lines.mid(m_lines.size() - 3),
        QStringList({ failure, "Save user data to scard complite", card.lastError() }));
    QVERIFY2(card.lastError().contains("(the log says why)"), qPrintable(card.lastError()));
}

void TestKorvanePosSCard::readBack()
{
    KorvanePosSCard card;
    QVERIFY(write(card));
    connect(&card, &KorvanePosSCard::currentAction, this,
        [this](const QString &line) { m_lines << line; });
    CardUserData read;
    // The PIN comes back from the argument, and the other fields from the records written by the
    // write above.
    QVERIFY2(card.readUserData(reader, pin, read), qPrintable(card.lastError()));
    QCOMPARE(read.pointId, QStringLiteral("1042"));
    QCOMPARE(read.login, QStringLiteral("m\u00fcller"));
    QCOMPARE(read.password, QStringLiteral("Pa55-word"));
    QCOMPARE(read.key, QStringLiteral("K3y-material"));
    QCOMPARE(read.pin, pin);
    QCOMPARE(m_lines,
        QStringList({ "Start read scard from " + reader, "Connect to reader", "Submit PIN code",
            "Read Point id", "Read Login", "Read Password", "Read User id", "Read Key",
            "Disconnect from reader", "Read scard complite" }));
    QCOMPARE(m_backend->connectionCount(), 0);
}

void TestKorvanePosSCard::noOtherProgramBetweenConnectAndDisconnect_data()
{
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QStringList>("open");

    // The lines at which another program is expected to get the card. For a write, that includes
    // the reconnect line, which means the card is free for a moment between personalising and
    // reconnecting.
    QTest::newRow("write") << true
                           << QStringList { "Start save user data to scard from reader " + reader,
                                  "Connect to reader", "Reconnect to scard",
                                  "Disconnect from reader", "Save user data to file \"%1\"",
                                  "Save user data to scard complite" };
    QTest::newRow("read") << false
                          << QStringList { "Start read scard from " + reader, "Connect to reader",
                                 "Disconnect from reader", "Read scard complite" };
}

// A sequence holds the card for itself from each connect to its disconnect:
// at every line in between another program gets no answer from the card, at
// the lines outside it does.
void TestKorvanePosSCard::noOtherProgramBetweenConnectAndDisconnect()
{
    QFETCH(bool, writing);
    QFETCH(QStringList, open);

    KorvanePosSCard card;
    if (!writing)
        QVERIFY(write(card));
    QStringList otherGotIn;
    connect(&card, &KorvanePosSCard::currentAction, this, [&otherGotIn](const QString &line) {
        if (otherProgramGetsTheCard())
            otherGotIn << line;
    });
    CardUserData read;
    QVERIFY2(
        writing ? write(card) : card.readUserData(reader, pin, read), qPrintable(card.lastError()));
    // The placeholder is filled here because the PIN list path depends on the folder that init
    // made for this row.
    open.replaceInStrings(QStringLiteral("%1"), pinListPath());
    QCOMPARE(otherGotIn, open);
}

void TestKorvanePosSCard::wrongPinReadsNothing()
{
    KorvanePosSCard card;
    QVERIFY(write(card));
    connect(&card, &KorvanePosSCard::currentAction, this,
        [this](const QString &line) { m_lines << line; });
    // Cleared so that the last command checked below belongs to this read.
    m_backend->clearCommands();
    CardUserData read;
    QVERIFY(!card.readUserData(reader, QStringLiteral("11111111"), read));
    QCOMPARE(card.lastError(),
        QStringLiteral("Reading the card failed at \"Submit PIN code\": 7 tries left"));
    QCOMPARE(m_lines.last(), card.lastError());
    QVERIFY(!m_lines.contains("Read scard complite"));
    // The refused submission must be the last command sent; nothing more goes to the card after
    // it.
    QCOMPARE(m_backend->commands().last().left(4), QByteArray::fromHex("80200600"));
    QVERIFY(read.login.isEmpty());
    // A correct PIN right afterwards still reads the data, so one wrong try does not block the
    // card.
    QVERIFY(card.readUserData(reader, pin, read));
    QCOMPARE(read.login, QStringLiteral("m\u00fcller"));

    m_lines.clear();
    m_backend->clearCommands();
    // A seven-digit PIN is refused before any command is sent, with wording that differs from
    // checkUserData's.
    QVERIFY(!card.readUserData(reader, QStringLiteral("1234567"), read));
    QCOMPARE(m_lines.last(), QStringLiteral("PIN empty or less important 8 digit!"));
    QCOMPARE(m_backend->commandCount(), 0);
}

void TestKorvanePosSCard::recordsOfAnotherLengthFailTheRead_data()
{
    QTest::addColumn<int>("answered");
    for (int length : { 3, 31, 33, 300 })
        QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(length))) << length;
}

// A card written well that turned faulty: it answers the PIN and every read
// with status 90 00, but with records shorter or longer than the 32 bytes
// asked for.
void TestKorvanePosSCard::recordsOfAnotherLengthFailTheRead()
{
    QFETCH(int, answered);
    KorvanePosSCard card;
    QVERIFY(write(card));
    // Copies the state of the well-written card into one that answers records of the wrong length,
    // and puts it in the reader in place of the first.
    Acos3Card::Options faulty = CardTestKit::blankCard();
    faulty.userRecordAnswerLength = answered;
    auto written = std::make_shared<Acos3Card>(faulty);
    QVERIFY(written->loadState(m_card->saveState()));
    m_backend->removeCard(reader);
    m_backend->insertCard(reader, written);
    connect(&card, &KorvanePosSCard::currentAction, this,
        [this](const QString &line) { m_lines << line; });
    CardUserData read;
    QVERIFY(!card.readUserData(reader, pin, read));
    QCOMPARE(card.lastError(),
        QStringLiteral(
            "Reading the card failed at \"Read Point id\": the card answered %1 bytes for a "
            "record of 32")
            .arg(answered));
    QCOMPARE(m_lines.last(), card.lastError());
    QVERIFY(!m_lines.contains("Read scard complite"));
    // A failed read leaves every field empty, the PIN included, so nothing partial reaches the
    // caller.
    for (const QString &field : { read.pointId, read.login, read.password, read.key, read.pin })
        QVERIFY(field.isEmpty());
    QCOMPARE(m_backend->connectionCount(), 0);
}

void TestKorvanePosSCard::foreignCardsGetNoPin_data()
{
    QTest::addColumn<QStringList>("definitions");
    // Five definitions are built from one pattern, with file indexes 0 to 4. The rows vary that
    // set by dropping one, adding a sixth, or replacing the third or the fifth, as the row names
    // say.
    const QString f = QStringLiteral("2001%1%2F00%3 00");
    QStringList five;
    for (int i = 0; i < 5; ++i)
        five << f.arg("40", "40").arg(i);
    QTest::newRow("four files") << QStringList(five.mid(0, 4));
    QTest::newRow("six files") << QStringList(five + QStringList { f.arg("40", "40").arg(5) });
    QStringList foreign = five;
    foreign[2] = QStringLiteral("2001404 0F102 00");
    QTest::newRow("a foreign file id") << foreign;
    QStringList binary = five;
    binary[4] = QStringLiteral("0020 4040 F004 80");
    QTest::newRow("a binary file") << binary;
}

// A card made by someone else: personalised and defined by hand.
void TestKorvanePosSCard::foreignCardsGetNoPin()
{
    QFETCH(QStringList, definitions);
    const auto send
        = [this](const char *hex) { return m_card->transmit(QByteArray::fromHex(hex)); };
    // Goes straight to the simulated card, bypassing the backend's counters. The personalise
    // command's file count is patched from the number of definitions, and each definition's index
    // is patched into byte 2 of its command.
    m_card->transmit(QByteArray::fromHex("8020070008") + CardTestKit::profileIssuerCode());
    send("80A4000002FF02");
    QByteArray personalise = QByteArray::fromHex("80D2000003010000");
    personalise[7] = char(definitions.size());
    QCOMPARE(m_card->transmit(personalise), QByteArray::fromHex("9000"));
    m_card->reset();
    m_card->transmit(QByteArray::fromHex("8020070008") + CardTestKit::profileIssuerCode());
    send("80A4000002FF04");
    for (int i = 0; i < definitions.size(); ++i) {
        QByteArray define = QByteArray::fromHex("80D2000007");
        define[2] = char(i);
        QCOMPARE(m_card->transmit(define + QByteArray::fromHex(definitions[i].toLatin1())),
            QByteArray::fromHex("9000"));
    }
    m_card->reset();

    KorvanePosSCard card;
    connect(&card, &KorvanePosSCard::currentAction, this,
        [this](const QString &line) { m_lines << line; });
    // Cleared after the hand-made setup, so only the card layer's own commands are checked.
    m_backend->clearCommands();
    CardUserData read;
    QVERIFY(!card.readUserData(reader, pin, read));
    QCOMPARE(m_lines.last(), QStringLiteral("This card no have Korvane information"));
    QCOMPARE(card.lastError(), m_lines.last());
    // No command may start with the two bytes this test's code submissions start with, so no PIN
    // is offered to a card the layer does not recognise.
    for (const QByteArray &command : m_backend->commands())
        QVERIFY(!command.startsWith(QByteArray::fromHex("8020")));
    QCOMPARE(m_backend->connectionCount(), 0);
}

// Every text the card layer gives away, and the debug output, across writes
// and reads that succeed and fail.
void TestKorvanePosSCard::noSecretInAnyText()
{
    // Static, because the handler must be a lambda without captures to convert to a
    // QtMessageHandler function pointer.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
    KorvanePosSCard card;
    QStringList texts;
    connect(
        &card, &KorvanePosSCard::currentAction, this, [&](const QString &line) { texts << line; });
    connect(&card, &KorvanePosSCard::exception, this,
        [&](int, const QString &source, const QString &disc, const QString &help) {
            texts << source << disc << help;
        });
    CardUserData read;
    QVERIFY(write(card));
    QVERIFY(card.readUserData(reader, pin, read));
    // A read with a wrong PIN; its result is ignored, and only the texts it produces matter.
    card.readUserData(reader, QStringLiteral("99999999"), read);
    texts << card.lastError();
    // A card built with default options, on which the following write fails, so failure texts are
    // collected too.
    m_backend->insertCard(reader, std::make_shared<Acos3Card>());
    QVERIFY(!write(card));
    texts << card.lastError() << card.cardReport(reader);
    qInstallMessageHandler(previous);

    // Besides the PINs, password and key, every value after the first = on a profile line that is
    // not a comment counts as a secret.
    QStringList secrets { pin, "99999999", "Pa55-word", "K3y-material" };
    QFile profile(CardTestKit::testProfileSource());
    QVERIFY(profile.open(QIODevice::ReadOnly));
    for (const QByteArray &line : profile.readAll().split('\n'))
        if (line.contains('=') && !line.startsWith('#'))
            secrets << QString::fromLatin1(line.mid(line.indexOf('=') + 1));
    const QString all = (texts + messages).join(QLatin1Char('\n'));
    for (const QString &secret : secrets)
        QVERIFY2(!all.contains(secret), qPrintable(secret));
}

void TestKorvanePosSCard::cardReportSaysWhatTheCardIs()
{
    KorvanePosSCard card;
    QVERIFY(write(card));
    const QString report = card.cardReport(reader);
    // After a write, the report names the reader, the card's serial number and version, the five
    // files, the option register, and the layout and access of file F004.
    for (const QString &line :
        { QStringLiteral("Reader:\tReader A\n"), QStringLiteral("Card inserted:\tyes\n"),
            QStringLiteral("Serial number:\t41 43 53 33 00 00 00 01\n"),
            QStringLiteral("Version:\tACOS_3_32K\n"), QStringLiteral("Files:\t5\n"),
            QStringLiteral("Option register:\tACCOUNT\n"),
            QStringLiteral("File 4:\tF004, record file of 1 x 32 bytes, read PIN, write PIN\n") })
        QVERIFY2(report.contains(line), qPrintable(report));
    QCOMPARE(m_backend->connectionCount(), 0);
    m_backend->removeCard(reader);
    // With the card removed, the report keeps only three newline-terminated lines, and no card
    // details.
    QCOMPARE(card.cardReport(reader).count(QLatin1Char('\n')), 3);
}

// Runs without a GUI application object; including the moc file is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestKorvanePosSCard)
#include "testkorvaneposscard.moc"
