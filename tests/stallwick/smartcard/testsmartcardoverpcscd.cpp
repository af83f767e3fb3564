// The smart-card page on the real PC/SC stack: a private pcscd with the vpcd
// reader driver and the virtual ACOS3 card, checked afterwards by scriptor
// with hand-written commands. Faulty cards: slow, silent, dying, and one that
// acknowledges writes it never stores.

#include "cardatwork.h"
#include "cardtestkit.h"
#include "dialogcatcher.h"
#include "fakebackend.h"
#include "framedriver.h"
#include "scriptor.h"
#include "smallfilesystem.h"
#include "testhome.h"
#include "tools/acos3sim/pcscrig.h"

#include "panelry/comboboxvariantfieldview.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "platform/esdk2/cardcaller.h"
#include "stallwick/smartcard/korvaneposscard.h"
#include "stallwick/smartcard/newsmartcardwindow.h"
#include "stallwick/smartcard/pinlistfile.h"

#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <signal.h>

using Scriptor::hexLine;

namespace {

const QString pin = QStringLiteral("24681357");
const QString login = QStringLiteral("m\u00fcller");
const int eventWaitMs = 10000;

QString recordOf(const QByteArray &value)
{
    return hexLine(value.leftJustified(32, '\0'));
}

QString command(const char *head, const QByteArray &data)
{
    return QLatin1String(head) + QLatin1Char(' ') + hexLine(data);
}

const QByteArray pointId = "1042";
const QByteArray password = "Pa55-word";
const QByteArray key = "K3y";

// The PIN, then each user file selected and its record read.
QStringList userRecordCommands()
{
    QStringList commands { command("80 20 06 00 08", pin.toLatin1()) };
    for (int i = 0; i < 5; ++i)
        commands << QStringLiteral("80 A4 00 00 02 F0 0%1").arg(i) << "80 B2 00 00 20";
    return commands;
}

// What a card written by writeWithPage() answers to userRecordCommands().
QStringList userRecordAnswers()
{
    QStringList answers { "90 00" };
    const QByteArray values[] = { pointId, login.toLatin1(), password, "1", key };
    for (int i = 0; i < 5; ++i)
        answers << QStringLiteral("91 0%1").arg(i) << recordOf(values[i]) + " 90 00";
    return answers;
}

// Counts the turns the event loop takes while a card call is out on its
// own thread: a timer due every 10 ms looks.
class TurnsDuringCardCalls : public QObject
{
public:
    TurnsDuringCardCalls()
    {
        connect(&m_ticker, &QTimer::timeout, this, [this] {
            if (ESDK2::CardCaller::callsOut() > 0)
                ++m_turns;
        });
        m_ticker.start(10);
    }

    int turns() const { return m_turns; }

private:
    QTimer m_ticker;
    int m_turns = 0;
};

// Pulls the card from a thread of its own once the time is up, unless it was
// let off before: a page that waits for the card on the test's own thread
// would hold that thread for as long as the card stays.
class LateCardPuller
{
public:
    LateCardPuller(qint64 cardProcess, int afterMs)
        : m_thread([this, cardProcess, afterMs] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_wake.wait_for(
                      lock, std::chrono::milliseconds(afterMs), [this] { return m_letOff; }))
                  ::kill(pid_t(cardProcess), SIGTERM);
          })
    { }

    ~LateCardPuller()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_letOff = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_letOff = false;
    std::thread m_thread;
};

} // namespace

class TestSmartCardOverPcscd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void writeWithTheButton();
    void readWithTheButton();
    void anotherProfileStopsAtTheIssuerCode();
    void pinListByteForByte();
    void recordsOfAnotherLengthFailTheRead_data();
    void recordsOfAnotherLengthFailTheRead();
    void slowCardKeepsTheWindowGoing();
    void cardThatStoresNothingFailsTheWrite();
    void pinListOnAFullDiskTellsBoth();
    // Last: after a card died in the middle of a command, vpcd takes seconds
    // to take the next one.
    void silentCardIsToldAndEndsWithItsRemoval();
    void cardDyingDuringTheCodes();

private:
    struct RecordedWrite
    {
        QList<QByteArray> commands;
        // How many commands went before each progress line first showed.
        QHash<QString, int> sentBefore;
    };

    QString insertCard(const QStringList &options = {});
    bool readerShown(NewSmartCardWindow &page);
    bool prepareWrite(NewSmartCardWindow &page);
    bool writeWithPage(NewSmartCardWindow &page, DialogCatcher &dialogs);
    RecordedWrite recordWrite();
    int commandsBeforeLine(const QString &line);
    int commandNumberAfter(const QString &line, const QByteArray &head);

    TestHome m_home;
    PcscRig m_rig;
    QString m_profile;
};

void TestSmartCardOverPcscd::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("scriptor")).isEmpty())
        QSKIP("scriptor (pcsc-tools) is not installed");
    const QString error = m_rig.start();
    if (!error.isEmpty())
        QSKIP(qPrintable(error));
}

void TestSmartCardOverPcscd::init()
{
    QVERIFY(m_home.emptyHome());
    m_profile = m_home.configPath() + QStringLiteral("/Fenwary/cardprofile.conf");
    QVERIFY(CardTestKit::installProfile(m_profile));
    const QString error = insertCard();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSmartCardOverPcscd::cleanup()
{
    m_rig.pullCard();
}

void TestSmartCardOverPcscd::cleanupTestCase()
{
    m_rig.stop();
}

// A blank card that takes the test profile's issuer code. After a card died
// in the middle of a command, vpcd may take a while to take the next one.
QString TestSmartCardOverPcscd::insertCard(const QStringList &options)
{
    const QStringList arguments
        = QStringList { QStringLiteral("--profile"), CardTestKit::testProfileSource() } + options;
    QString error = m_rig.insertCard(arguments);
    for (int attempt = 0; attempt < 3 && !error.isEmpty(); ++attempt)
        error = m_rig.insertCard(arguments);
    return error;
}

// The page as the operator meets it: its reader chosen once pcscd has told.
bool TestSmartCardOverPcscd::readerShown(NewSmartCardWindow &page)
{
    auto *field = page.findChild<ComboBoxVariantFieldView *>();
    return QTest::qWaitFor([&] { return field->currentText() == m_rig.readerName(); }, eventWaitMs);
}

bool TestSmartCardOverPcscd::prepareWrite(NewSmartCardWindow &page)
{
    page.setWriteMode(pointId.toInt(), login, QString::fromLatin1(password), key);
    page.findChild<LineEditInputFieldView *>()->setValue(pin);
    return readerShown(page);
}

bool TestSmartCardOverPcscd::writeWithPage(NewSmartCardWindow &page, DialogCatcher &dialogs)
{
    if (!prepareWrite(page))
        return false;
    const int before = dialogs.seen.size();
    emit page.buttonClicked();
    return dialogs.seen.size() == before
        && page.findChild<QTextEdit *>()->toPlainText().contains(
            QStringLiteral("Save user data to scard complite"));
}

void TestSmartCardOverPcscd::writeWithTheButton()
{
    NewSmartCardWindow page;
    DialogCatcher dialogs;
    QVERIFY2(writeWithPage(page, dialogs), qPrintable(dialogs.seen.join('\n')));

    QStringList commands = userRecordCommands();
    QStringList expected = userRecordAnswers();
    QFile profile(CardTestKit::testProfileSource());
    QVERIFY(profile.open(QIODevice::ReadOnly));
    const QByteArray text = profile.readAll();
    const auto codeOf = [&text](const char *role) {
        const QByteArray key = QByteArray("\n") + role + '=';
        return text.mid(text.indexOf(key) + key.size(), 8);
    };
    commands << command("80 20 07 00 08", codeOf("IC"));
    expected << "90 00";
    for (int n = 1; n <= 5; ++n) {
        commands << command(qPrintable(QStringLiteral("80 20 0%1 00 08").arg(n)),
            codeOf(qPrintable(QStringLiteral("AC%1").arg(n))));
        expected << "90 00";
    }
    commands << "80 A4 00 00 02 FF 02"
             << "80 B2 00 00 03"
             << "80 A4 00 00 02 FF 04";
    expected << "90 00"
             << "01 00 05 90 00"
             << "90 00";
    for (int i = 0; i < 5; ++i) {
        commands << QStringLiteral("80 B2 0%1 00 07").arg(i);
        expected << QStringLiteral("20 01 40 40 F0 0%1 00 90 00").arg(i);
    }
    commands << command("80 20 06 00 08", "11111111");
    expected << "63 C7";
    QCOMPARE(Scriptor::answers(m_rig.readerName(), commands), expected);
}

void TestSmartCardOverPcscd::readWithTheButton()
{
    NewSmartCardWindow page;
    DialogCatcher dialogs;
    QVERIFY(writeWithPage(page, dialogs));
    page.setReadMode();
    auto *pinField = page.findChild<LineEditInputFieldView *>();
    pinField->setValue(QStringLiteral("13572468"));
    emit page.buttonClicked();
    QCOMPARE(dialogs.seen,
        QStringList { "Reading the card failed at \"Submit PIN code\": 7 tries left" });
    pinField->setValue(pin);
    emit page.buttonClicked();
    QCOMPARE(dialogs.seen.size(), 1);
    const QString log = page.findChild<QTextEdit *>()->toPlainText();
    QVERIFY2(log.contains("Data from smart card:\nPoint ID:\t1042\nLogin:\t" + login + "\n"),
        qPrintable(log));
}

// The card keeps the issuer code of the first profile; a write with another
// is refused at the issuer code, and a second click does not present it again.
void TestSmartCardOverPcscd::anotherProfileStopsAtTheIssuerCode()
{
    NewSmartCardWindow page;
    DialogCatcher dialogs;
    QVERIFY(writeWithPage(page, dialogs));
    QVERIFY2(writeWithPage(page, dialogs), qPrintable(dialogs.seen.join('\n')));

    QFile profile(m_profile);
    QVERIFY(profile.open(QIODevice::ReadOnly));
    const QByteArray other = profile.readAll().replace("IC=STWK-IC1", "IC=OTHER-IC");
    profile.close();
    QFile rewritten(m_profile);
    QVERIFY(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(rewritten.write(other), other.size());
    rewritten.close();
    QVERIFY(!writeWithPage(page, dialogs));
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen[0],
        QStringLiteral("Writing the card failed at \"Submit IC code\": 7 tries left"));
    emit page.buttonClicked();
    QCOMPARE(dialogs.seen.size(), 2);
    QVERIFY2(dialogs.seen[1].startsWith("Writing the card failed at \"Submit IC code\": ")
            && dialogs.seen[1].contains("refused this code before, 7 tries left"),
        qPrintable(dialogs.seen[1]));
    QCOMPARE(Scriptor::answers(m_rig.readerName(), { command("80 20 07 00 08", "OTHER-IC") }),
        QStringList { "63 C6" });
}

void TestSmartCardOverPcscd::recordsOfAnotherLengthFailTheRead_data()
{
    QTest::addColumn<int>("answered");
    QTest::newRow("3 bytes") << 3;
    QTest::newRow("300 bytes") << 300;
}

// A card written well that turned faulty: it answers every record read with
// status 90 00 but not with the 32 bytes asked for. The page tells the read
// failed.
void TestSmartCardOverPcscd::recordsOfAnotherLengthFailTheRead()
{
    QFETCH(int, answered);
    const QString state = m_home.configPath() + QStringLiteral("/card.state");
    QFile::remove(state);
    QString error = insertCard({ QStringLiteral("--state"), state });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    NewSmartCardWindow page;
    m_rig.follow(page.findChild<KorvanePosSCard *>());
    DialogCatcher dialogs;
    QVERIFY2(writeWithPage(page, dialogs), qPrintable(dialogs.seen.join('\n')));
    error = insertCard({ QStringLiteral("--state"), state, QStringLiteral("--user-record-bytes"),
        QString::number(answered) });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_rig.follow(nullptr);
    page.setReadMode();
    page.findChild<LineEditInputFieldView *>()->setValue(pin);
    emit page.buttonClicked();
    QCOMPARE(dialogs.seen,
        QStringList { QStringLiteral("Reading the card failed at \"Read Point id\": the card "
                                     "answered %1 bytes for a record of 32")
                          .arg(answered) });
    const QString log = page.findChild<QTextEdit *>()->toPlainText();
    QVERIFY2(!log.contains(QStringLiteral("Data from smart card:")), qPrintable(log));
}

// The commands of a write, on the in-memory card with the same profile.
TestSmartCardOverPcscd::RecordedWrite TestSmartCardOverPcscd::recordWrite()
{
    auto backend = std::make_shared<ESDK2::FakeBackend>(5);
    ESDK2::CardBackend::install(backend);
    backend->addReader(QStringLiteral("count"));
    backend->insertCard(
        QStringLiteral("count"), std::make_shared<Acos3Card>(CardTestKit::blankCard()));
    RecordedWrite recorded;
    {
        KorvanePosSCard card;
        card.setProfilePath(m_profile);
        connect(&card, &KorvanePosSCard::currentAction, this, [&](const QString &shown) {
            if (!recorded.sentBefore.contains(shown))
                recorded.sentBefore.insert(shown, backend->commandCount());
        });
        CardUserData data;
        data.pointId = QStringLiteral("1");
        data.login = data.password = QStringLiteral("x");
        data.pin = pin;
        card.writeUserData(QStringLiteral("count"), data, QString());
    }
    recorded.commands = backend->commands();
    ESDK2::CardBackend::install(nullptr);
    return recorded;
}

// How many commands the card gets before the line is shown.
int TestSmartCardOverPcscd::commandsBeforeLine(const QString &line)
{
    return recordWrite().sentBefore.value(line, -1);
}

// The number (from 1) of the first command starting with head that the card
// gets after the line is shown; 0 when there is none.
int TestSmartCardOverPcscd::commandNumberAfter(const QString &line, const QByteArray &head)
{
    const RecordedWrite recorded = recordWrite();
    for (int i = recorded.sentBefore.value(line, recorded.commands.size());
         i < recorded.commands.size(); ++i)
        if (recorded.commands[i].startsWith(head))
            return i + 1;
    return 0;
}

// A card that takes 150 ms for every answer: the window goes on between and
// during the commands and shows that the card works, the card answers in
// time so that no notice is shown, and the card holds what was written.
void TestSmartCardOverPcscd::slowCardKeepsTheWindowGoing()
{
    const QString error = insertCard({ QStringLiteral("--delay"), QStringLiteral("150") });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    NewSmartCardWindow page;
    DialogCatcher dialogs;
    QVERIFY(prepareWrite(page));
    QSet<QString> shown;
    QTimer looker;
    connect(&looker, &QTimer::timeout, this, [&] { shown << CardAtWork::stateText(page); });
    looker.start(50);
    TurnsDuringCardCalls whileTheCardWorks;
    emit page.buttonClicked();
    QVERIFY2(dialogs.seen.isEmpty(), qPrintable(dialogs.seen.join('\n')));
    QVERIFY2(whileTheCardWorks.turns() > 0, "the window stood still during every card command");
    QVERIFY(shown.contains(CardAtWork::working()));
    QVERIFY(!shown.contains(CardAtWork::notAnswering()));
    QCOMPARE(CardAtWork::stateText(page), QString());
    QVERIFY(page.findChild<QTextEdit *>()->toPlainText().contains(
        QStringLiteral("Save user data to scard complite")));
    QCOMPARE(Scriptor::answers(m_rig.readerName(), userRecordCommands()), userRecordAnswers());
}

// A card that answers 90 00 to every write of a user record and keeps
// nothing: the read back finds it out, and the card is not said written.
void TestSmartCardOverPcscd::cardThatStoresNothingFailsTheWrite()
{
    const QString error = insertCard({ QStringLiteral("--forget-user-writes") });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    NewSmartCardWindow page;
    DialogCatcher dialogs;
    QVERIFY(!writeWithPage(page, dialogs));
    QCOMPARE(dialogs.seen,
        QStringList { "Writing the card failed at \"Read back PointId from file F000\": the card "
                      "holds other data than was written" });
    const QString log = page.findChild<QTextEdit *>()->toPlainText();
    QVERIFY2(!log.contains(QStringLiteral("complite")), qPrintable(log));
    const QStringList login = Scriptor::answers(m_rig.readerName(),
        { command("80 20 06 00 08", pin.toLatin1()), "80 A4 00 00 02 F0 01", "80 B2 00 00 20" });
    QCOMPARE(login, QStringList({ "90 00", "91 01", recordOf(QByteArray()) + " 90 00" }));
}

// The card is written and read back, then the PIN list cannot take its
// entry: the operator learns both, and where to note the PIN by hand. The
// program's home, where the PIN list lies, is on a full file system.
void TestSmartCardOverPcscd::pinListOnAFullDiskTellsBoth()
{
    SmallFileSystem disk;
    if (!disk.whyNot().isEmpty())
        QSKIP(qPrintable(disk.whyNot()));
    QVERIFY(QDir().mkpath(disk.filePath(QStringLiteral("Stallwick"))));
    QVERIFY(disk.fill());
    const QString path = disk.filePath(QStringLiteral("Stallwick/StallwickPINS.txt"));
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(disk.path()));
    NewSmartCardWindow page;
    DialogCatcher dialogs;
    const bool written = writeWithPage(page, dialogs);
    qputenv("HOME", home);
    QVERIFY(!written);
    const QString message = QStringLiteral(
        "The card was written and read back: it holds the user's data under the PIN typed.\nBut "
        "no entry for it could be written to the PIN list \"%1\" (the log says why). Note this "
        "card's PIN there by hand.")
                                .arg(path);
    QCOMPARE(dialogs.seen, QStringList { message });
    const QString log = page.findChild<QTextEdit *>()->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("\nNo PIN list entry was written: The PIN list \"%1\" "
                                         "cannot be written: No space left on device (ENOSPC)\n")
                              .arg(path)),
        qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("Save user data to scard complite\n") + message),
        qPrintable(log));
    QCOMPARE(readFileBytes(path), QByteArray());
    QCOMPARE(Scriptor::answers(m_rig.readerName(), userRecordCommands()), userRecordAnswers());
}

// A card that answers the write of the key record with no bytes at all:
// pcsc-lite then waits for it until it is pulled. The window goes on, tells
// the operator after ten seconds what to do, and the pulled card ends the
// write as pulled.
void TestSmartCardOverPcscd::silentCardIsToldAndEndsWithItsRemoval()
{
    const int silentAt = commandNumberAfter(
        QStringLiteral("Write Key to file F004"), QByteArray::fromHex("80D2"));
    QVERIFY(silentAt > 0);
    const QString error
        = insertCard({ QStringLiteral("--empty-answer-at"), QString::number(silentAt) });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    NewSmartCardWindow page;
    DialogCatcher dialogs;
    QVERIFY(prepareWrite(page));
    const LateCardPuller lateOperator(m_rig.cardProcessId(), 30000);
    QString notice;
    QTimer operatorAtTheCounter;
    connect(&operatorAtTheCounter, &QTimer::timeout, this, [&] {
        if (!notice.isEmpty() || CardAtWork::stateText(page) != CardAtWork::notAnswering())
            return;
        notice = CardAtWork::stateText(page);
        m_rig.pullCard();
    });
    operatorAtTheCounter.start(20);
    emit page.buttonClicked();
    // Seen by a timer of the test's event loop while the card kept silent.
    QCOMPARE(notice, CardAtWork::notAnswering());
    QCOMPARE(dialogs.seen,
        QStringList { "Writing the card failed at \"Write Key to file F004\": the card was taken "
                      "out of the reader" });
    QVERIFY(!page.findChild<QTextEdit *>()->toPlainText().contains(QStringLiteral("complite")));
    QCOMPARE(CardAtWork::stateText(page), QString());
    QVERIFY(page.isButtonEnabled());
}

void TestSmartCardOverPcscd::cardDyingDuringTheCodes()
{
    const int dieAfter = commandsBeforeLine(QStringLiteral("Write security code AC2"));
    QVERIFY(dieAfter > 0);
    const QString error = insertCard({ QStringLiteral("--die-after"), QString::number(dieAfter) });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    NewSmartCardWindow page;
    auto *card = page.findChild<KorvanePosSCard *>();
    m_rig.follow(card);
    // The dead card is found gone, not waited for until it is told silent.
    QSignalSpy silent(card, &KorvanePosSCard::cardSilent);
    DialogCatcher dialogs;
    QVERIFY(!writeWithPage(page, dialogs));
    QCOMPARE(silent.size(), 0);
    QCOMPARE(dialogs.seen,
        QStringList { "Writing the card failed at \"Write security code AC2\": the card was taken "
                      "out of the reader" });
    const QString log = page.findChild<QTextEdit *>()->toPlainText();
    QVERIFY(!log.contains(QStringLiteral("complite")));
    QVERIFY(page.isButtonEnabled());
    QVERIFY(page.findChild<LineEditInputFieldView *>()->isEnabled());

    const QString fresh = insertCard();
    QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
    QVERIFY2(writeWithPage(page, dialogs), qPrintable(dialogs.seen.join('\n')));
}

void TestSmartCardOverPcscd::pinListByteForByte()
{
    const QString folder = m_home.homePath() + QStringLiteral("/Stallwick");
    const QString path = folder + QStringLiteral("/StallwickPINS.txt");
    NewSmartCardWindow page;
    DialogCatcher dialogs;
    const QDateTime start = QDateTime::currentDateTime();
    QVERIFY(writeWithPage(page, dialogs));
    QCOMPARE(modeOf(folder), ownerOnlyFolder());
    QVERIFY(
        QFile::setPermissions(path, ownerOnly() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(writeWithPage(page, dialogs));
    const QDateTime end = QDateTime::currentDateTime();
    QCOMPARE(modeOf(path), ownerOnly());

    CardUserData data;
    data.pointId = QStringLiteral("1042");
    data.login = login;
    data.pin = pin;
    // Each entry is dated with a minute within the writes.
    QList<QByteArray> entries;
    for (QDateTime minute = start; minute.toString("yyyyMMddhhmm") <= end.toString("yyyyMMddhhmm");
         minute = minute.addSecs(60))
        entries << PinListFile::entry(data, minute);
    const QByteArray written = readFileBytes(path);
    bool matched = false;
    for (const QByteArray &first : qAsConst(entries))
        for (const QByteArray &second : qAsConst(entries))
            matched = matched || written == first + second;
    QVERIFY2(matched, written.constData());
    QVERIFY(written.startsWith("---------------------------------\r\nDate:\t\t"));
    QCOMPARE(written.count("---------------------------------\r\n"), 4);
    QCOMPARE(written.count('\n'), written.count("\r\n"));
    QVERIFY(written.contains("Point ID:\t1042\r\nLogin:\tm\xc3\xbcller\r\nPIN:\t\t24681357\r\n"));
}

QTEST_MAIN(TestSmartCardOverPcscd)
#include "testsmartcardoverpcscd.moc"
