/*
 * Drives a NewSmartCardWindow page against a fake card backend that is installed anew for each
 * test. Readers and Acos3Card cards are added to the backend, the page is put in read or write
 * mode, and its button is pressed by emitting the page's signals. Results are checked in four
 * places: the page's log text, the dialogs a DialogCatcher takes, files under a TestHome, and the
 * backend's command and connection counts. Some tests swap in a WaitingBackend that can hold back
 * a card's answer, so that a silent card, a pulled card and quitting mid-command can be driven.
 * QTEST_MAIN runs the private slots in the order they are declared.
 */
#include "acos3card.h"
#include "cardatwork.h"
#include "cardtestkit.h"
#include "dialogcatcher.h"
#include "fakebackend.h"
#include "framedriver.h"
#include "stallwick/smartcard/newsmartcardwindow.h"
#include "testhome.h"

#include "panelry/abstractmaketfieldview.h"
#include "panelry/comboboxvariantfieldview.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "platform/esdk2/winscard.h"
#include "stallwick/core/storage/settings.h"
#include "stallwick/smartcard/korvaneposscard.h"

#include <QLineEdit>
#include <QSettings>
#include <QTextEdit>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

using ESDK2::FakeBackend;

namespace {

const QString readerA = QStringLiteral("Reader A");
const QString readerB = QStringLiteral("Reader B");
// A card given only by these answer-to-reset bytes, not an Acos3Card; firstAcosReaderIsChosen puts
// it in reader A so the page has a card it must pass over.
const QByteArray otherAtr = QByteArray::fromHex("3B8F8001804F0CA000000306");
// Eight digits: a seven-digit PIN is refused before any command, so this is the shortest length
// the page accepts.
const QString pin = QStringLiteral("24681357");
// The 27-character line that the log puts around each card sequence; tests compare whole log lines
// against it.
const QString frame(27, QLatin1Char('='));

} // namespace

class TestNewSmartCardWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageAsBuilt();
    void writeModeShowsSummaryWithoutSecrets();
    void pinAcrossModeSwitches();
    void outsideTextIsShownAsItIs();
    void firstAcosReaderIsChosen();
    void chosenReaderStaysChosen();
    void removedReaderIsToldAfterRefill();
    void enterActsAsTheButton();
    void writeThroughThePage();
    void failureEndsWithADialog();
    void keyLeftOffIsTold_data();
    void keyLeftOffIsTold();
    void profileFromTheSetting();
    void readShowsTheSummary();
    void wrongPinThenTheRightOne();
    void shortPinReadSendsNothing();
    void nothingOverlapsASequence();
    void keyboardStaysWithThePage_data();
    void keyboardStaysWithThePage();
    void messagesBelongToThePage_data();
    void messagesBelongToThePage();
    void cardNotAnsweringIsToldUntilItAnswers();
    void cardPulledWhileItsCommandIsOut();
    // Last: the program's quitting ends this test program's event loops for good.
    void quittingDuringACardCommand();

private:
    void prepareBlankCard();
    std::shared_ptr<WaitingBackend> useWaitingBackend();
    void fillForWrite(NewSmartCardWindow &page);
    void holdLoginWrite(WaitingBackend &waiting, NewSmartCardWindow &page);
    QString profilePath() const;
    QString pinListPath() const;
    KorvanePosSCard *cardOf(NewSmartCardWindow &page) const;
    ComboBoxVariantFieldView *readerField(NewSmartCardWindow &page) const;
    LineEditInputFieldView *pinField(NewSmartCardWindow &page) const;
    QString logText(NewSmartCardWindow &page) const;
    void insertAcos(const QString &reader);

    // Supplies the home and config paths; init requires it to start empty so that no profile,
    // settings or PIN list carries over between tests.
    TestHome m_home;
    // The backend the page talks to; useWaitingBackend replaces it, after which it and the
    // returned WaitingBackend point at one object.
    std::shared_ptr<FakeBackend> m_backend;
};

void TestNewSmartCardWindow::init()
{
    // QVERIFY returns from init on failure, and QtTest then skips the test, so no test runs in a
    // home left dirty.
    QVERIFY(m_home.emptyHome());
    // Removes any card profile or settings file from an earlier test; tests that need a profile
    // install it again.
    QDir(m_home.configPath()).removeRecursively();
    m_backend = std::make_shared<FakeBackend>(5);
    // The backend must be installed before a page is built, because a page looks for readers from
    // the backend.
    ESDK2::CardBackend::install(m_backend);
}

void TestNewSmartCardWindow::cleanup()
{
    // Leaves no backend installed between tests, so a page can only reach the backend its own test
    // set up.
    ESDK2::CardBackend::install(nullptr);
}

ComboBoxVariantFieldView *TestNewSmartCardWindow::readerField(NewSmartCardWindow &page) const
{
    // Takes the first child of that type; each helper below relies on the page holding one reader
    // field, one PIN field and one log.
    return page.findChild<ComboBoxVariantFieldView *>();
}

LineEditInputFieldView *TestNewSmartCardWindow::pinField(NewSmartCardWindow &page) const
{
    return page.findChild<LineEditInputFieldView *>();
}

QString TestNewSmartCardWindow::logText(NewSmartCardWindow &page) const
{
    // The log is compared as plain text, so any markup in it would appear literally.
    return page.findChild<QTextEdit *>()->toPlainText();
}

void TestNewSmartCardWindow::insertAcos(const QString &reader)
{
    // A default Acos3Card, which is enough for the page to choose this reader; prepareBlankCard
    // inserts the blank card that writes need.
    m_backend->insertCard(reader, std::make_shared<Acos3Card>());
}

void TestNewSmartCardWindow::pageAsBuilt()
{
    // No readers are added, so the reader list must come up empty and the page opens in read mode.
    NewSmartCardWindow page;
    QCOMPARE(page.headerWidget()->title(), QStringLiteral("Smart card"));
    QCOMPARE(page.buttonText(), QStringLiteral("Read from smart card"));
    QVERIFY(!page.leftButtonIsVisible());
    QVERIFY(!page.rightButtonIsVisible());
    QVERIFY(page.isButtonEnabled());
    QCOMPARE(page.minimumWidth(), 700);
    QVERIFY(!page.isWriteMode());
    QCOMPARE(readerField(page)->placeholder(), QStringLiteral("Select a card reader"));
    QCOMPARE(readerField(page)->maket()->caption(), QStringLiteral("Card readers"));
    QCOMPARE(pinField(page)->maket()->caption(), QStringLiteral("PIN code"));
    QVERIFY(page.findChild<QTextEdit *>()->isReadOnly());
    QVERIFY(readerField(page)->isEmpty());
}

void TestNewSmartCardWindow::writeModeShowsSummaryWithoutSecrets()
{
    NewSmartCardWindow page;
    // The key is 22 bytes, so the summary reads "Key:\t22 bytes".
    page.setWriteMode(42, QStringLiteral("ivan"), QStringLiteral("s3cret!pw"),
        QByteArray("KEYMATERIAL-0123456789"));
    QVERIFY(page.isWriteMode());
    QCOMPARE(page.buttonText(), QStringLiteral("Write data to smart card"));
    // Only the point id, the login and the key length reach the log; the password and the key
    // bytes stay in userData.
    QCOMPARE(logText(page),
        QStringLiteral("Data for save:\nPoint ID:\t42\nLogin:\tivan\nKey:\t22 bytes\n"));
    // The point id is kept as text: 42 becomes "42".
    QCOMPARE(page.userData().pointId, QStringLiteral("42"));
    QCOMPARE(page.userData().login, QStringLiteral("ivan"));
    QCOMPARE(page.userData().password, QStringLiteral("s3cret!pw"));
    QCOMPARE(page.userData().key, QStringLiteral("KEYMATERIAL-0123456789"));
    QVERIFY(page.userData().pin.isEmpty());
}

void TestNewSmartCardWindow::outsideTextIsShownAsItIs()
{
    NewSmartCardWindow page;
    // If the log were rendered as HTML, the login would show as "ivan&"; the check requires the
    // tags and the entity as typed.
    page.setWriteMode(5, QStringLiteral("<b>ivan</b>&amp;"), QStringLiteral("pw"), "k");
    QVERIFY2(logText(page).contains(QStringLiteral("Login:\t<b>ivan</b>&amp;\n")),
        qPrintable(logText(page)));
}

void TestNewSmartCardWindow::pinAcrossModeSwitches()
{
    NewSmartCardWindow page;
    page.setWriteMode(7, QStringLiteral("anna"), QStringLiteral("pw"), QByteArray("k"));
    pinField(page)->setValue(QStringLiteral("12345678"));
    // Read mode keeps the PIN and the key but empties the login, the password and the log.
    page.setReadMode();
    QCOMPARE(pinField(page)->value().toString(), QStringLiteral("12345678"));
    QCOMPARE(page.userData().pin, QStringLiteral("12345678"));
    QVERIFY(page.userData().login.isEmpty());
    QVERIFY(page.userData().password.isEmpty());
    QCOMPARE(page.userData().key, QStringLiteral("k"));
    QVERIFY(logText(page).isEmpty());
    // Entering write mode with new data clears the PIN again.
    page.setWriteMode(8, QStringLiteral("boris"), QStringLiteral("pw2"), QByteArray("k2"));
    QVERIFY(pinField(page)->value().toString().isEmpty());
}

void TestNewSmartCardWindow::firstAcosReaderIsChosen()
{
    m_backend->addReader(readerA);
    m_backend->addReader(readerB);
    // Reader A holds a card that is not ACOS, reader B an ACOS card, so reader B must be chosen.
    m_backend->insertCard(readerA, otherAtr);
    insertAcos(readerB);
    NewSmartCardWindow page;
    page.setReadMode();
    QCOMPARE(readerField(page)->currentText(), readerB);
    // The field's value is the chosen reader's index: "1" for reader B, the second reader added.
    QCOMPARE(readerField(page)->value().toString(), QStringLiteral("1"));
}

void TestNewSmartCardWindow::chosenReaderStaysChosen()
{
    m_backend->addReader(readerA);
    m_backend->addReader(readerB);
    insertAcos(readerB);
    NewSmartCardWindow page;
    QSignalSpy arrived(&page, &NewSmartCardWindow::readerArrived);
    page.setReadMode();
    QCOMPARE(readerField(page)->currentText(), readerB);
    // readerArrived has been emitted twice before the operator changes anything.
    QTRY_COMPARE(arrived.count(), 2);
    // The operator picks index 0, reader A.
    readerField(page)->setValue(QStringLiteral("0"));
    insertAcos(readerA);
    m_backend->removeCard(readerB);
    insertAcos(readerB);
    // The card events on both readers would give the page cause to choose again; after 100 ms
    // reader A must still be chosen and readerArrived must not have been emitted again.
    QTest::qWait(100);
    QCOMPARE(readerField(page)->currentText(), readerA);
    QCOMPARE(arrived.count(), 2);
}

void TestNewSmartCardWindow::removedReaderIsToldAfterRefill()
{
    m_backend->addReader(readerA);
    m_backend->addReader(readerB);
    insertAcos(readerA);
    insertAcos(readerB);
    NewSmartCardWindow page;
    QSignalSpy arrived(&page, &NewSmartCardWindow::readerArrived);
    page.setReadMode();
    QCOMPARE(readerField(page)->currentText(), readerA);
    QTRY_COMPARE(arrived.count(), 2);
    QStringList seen;
    // The reader shown is recorded when readerGone fires, which shows the signal comes after the
    // list has been refilled.
    connect(&page, &NewSmartCardWindow::readerGone, this,
        [&] { seen << readerField(page)->currentText(); });
    m_backend->removeReader(readerA);
    // Reader A is removed, so reader B must already be current when readerGone is emitted.
    QTRY_COMPARE(seen, QStringList { readerB });
}

void TestNewSmartCardWindow::enterActsAsTheButton()
{
    NewSmartCardWindow page;
    page.setReadMode();
    QString title;
    // The watchdog must not have fired by the end, which shows the dialog was closed by the
    // closure below.
    FrameDriver::Watchdog watchdog;
    // This closure finds the visible dialog, records its title and emits closeClicked, so the call
    // that shows the dialog can return.
    FrameDriver::later([&] {
        auto *dialog = FrameDriver::visibleTopLevel<NewDialogWidget>();
        QVERIFY(dialog);
        title = dialog->headerWidget()->title();
        emit dialog->closeClicked();
    });
    // There are no readers at all, so pressing Enter in the PIN field must give the same "Reader
    // error" dialog as the button.
    emit pinField(page)->returnPressed();
    QCOMPARE(title, QStringLiteral("Reader error"));
    QVERIFY(!watchdog.fired());
}

QString TestNewSmartCardWindow::profilePath() const
{
    // The card profile file sits under the config path; failureEndsWithADialog removes it and
    // profileFromTheSetting moves it elsewhere.
    return m_home.configPath() + QStringLiteral("/Fenwary/cardprofile.conf");
}

QString TestNewSmartCardWindow::pinListPath() const
{
    // The PIN list file under the home path, which a successful write creates and a failed one
    // does not.
    return m_home.homePath() + QStringLiteral("/Stallwick/StallwickPINS.txt");
}

KorvanePosSCard *TestNewSmartCardWindow::cardOf(NewSmartCardWindow &page) const
{
    // The card object the page drives; tests listen to its currentAction lines and exception
    // signal and read its lastError.
    return page.findChild<KorvanePosSCard *>();
}

void TestNewSmartCardWindow::prepareBlankCard()
{
    // A write reads the profile first, so without it the write fails at "Read card profile".
    QVERIFY(CardTestKit::installProfile(profilePath()));
    m_backend->addReader(readerA);
    // A blank card that a write can fill; its records are later read back with the PIN.
    m_backend->insertCard(readerA, std::make_shared<Acos3Card>(CardTestKit::blankCard()));
}

// Readers whose card calls wait like pcsc-lite's, with a blank card.
std::shared_ptr<WaitingBackend> TestNewSmartCardWindow::useWaitingBackend()
{
    auto waiting = std::make_shared<WaitingBackend>();
    // The backend is replaced before prepareBlankCard, so the reader and card go into the waiting
    // backend and not the old one.
    m_backend = waiting;
    // Must happen before the page is built, since the page takes its readers from the installed
    // backend.
    ESDK2::CardBackend::install(m_backend);
    prepareBlankCard();
    return waiting;
}

void TestNewSmartCardWindow::fillForWrite(NewSmartCardWindow &page)
{
    // The key "K3y" is 3 bytes, so the summary reads "Key:\t3 bytes".
    page.setWriteMode(1042, QStringLiteral("ivan"), QStringLiteral("Pa55-word"), "K3y");
    pinField(page)->setValue(pin);
}

// The card keeps back its answer to the write of the login record, for at
// most 20 s. The card's part of a write runs ahead of its lines: the
// command, not its line, is what is held.
void TestNewSmartCardWindow::holdLoginWrite(WaitingBackend &waiting, NewSmartCardWindow &page)
{
    // A held command is matched by its whole bytes: this header followed by the login padded to
    // recordLength by toFixedBytes. The page must already hold the login, so fillForWrite has to
    // run first.
    waiting.holdCommand(QByteArray::fromHex("80D2000020")
            + KorvanePosSCard::toFixedBytes(page.userData().login, KorvanePosSCard::recordLength),
        20000);
}

void TestNewSmartCardWindow::writeThroughThePage()
{
    prepareBlankCard();
    NewSmartCardWindow page;
    fillForWrite(page);
    DialogCatcher dialogs(DialogCatcher::TitleAndText);
    // Emitting the signal runs the whole write before control returns; the checks below see its
    // end state.
    emit page.buttonClicked();
    QVERIFY(dialogs.seen.isEmpty());
    // The summary ends with a newline, so splitting gives an empty fifth line before the frame at
    // index 5.
    const QStringList lines = logText(page).split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, 5),
        QStringList({ "Data for save:", "Point ID:\t1042", "Login:\tivan", "Key:\t3 bytes", "" }));
    QCOMPARE(lines[5], frame);
    QCOMPARE(lines[6], "Start save user data to scard from reader " + readerA);
    QCOMPARE(
        lines.mid(lines.size() - 2), QStringList({ "Save user data to scard complite", frame }));
    QVERIFY(QFile::exists(pinListPath()));
    QVERIFY(page.isButtonEnabled());
    QVERIFY(!page.isBusy());
    // The PIN stays in userData after the write but, like the password and the key, must not
    // appear in the log.
    QCOMPARE(page.userData().pin, pin);
    const QString shown = logText(page);
    for (const QString &secret : { pin, QStringLiteral("Pa55-word"), QStringLiteral("K3y") })
        QVERIFY2(!shown.contains(secret), qPrintable(secret));
}

void TestNewSmartCardWindow::failureEndsWithADialog()
{
    prepareBlankCard();
    // The profile is removed after the card is prepared, so the write fails at its first step.
    QFile::remove(profilePath());
    NewSmartCardWindow page;
    fillForWrite(page);
    DialogCatcher dialogs(DialogCatcher::TitleAndText);
    emit page.buttonClicked();
    QCOMPARE(dialogs.seen.size(), 1);
    QVERIFY2(dialogs.seen[0].startsWith(
                 QStringLiteral("Smart card|Writing the card failed at \"Read card profile\"")),
        qPrintable(dialogs.seen[0]));
    QVERIFY(logText(page).contains(QStringLiteral("Writing the card failed at")));
    QVERIFY(!logText(page).contains(QStringLiteral("complite")));
    QVERIFY(!QFile::exists(pinListPath()));
    // The failure comes before any command reaches the card, and no PIN list is written.
    QCOMPARE(m_backend->commandCount(), 0);

    // Seven digits: the page must refuse the PIN with its own dialog before touching the card.
    pinField(page)->setValue(QStringLiteral("1234567"));
    emit page.buttonClicked();
    QCOMPARE(dialogs.seen.last(),
        QStringLiteral("PIN error|Error in user data: PIN empty or less important digits 8."));
}

void TestNewSmartCardWindow::keyLeftOffIsTold_data()
{
    QTest::addColumn<int>("keyBytes");
    QTest::addColumn<bool>("signsWithKey");
    QTest::addColumn<QString>("reason");

    // The card's key record holds 32 bytes; any longer key is left off and the reason names its
    // length.
    const QString tooLong = QStringLiteral("the key has %1 bytes, the card's key record holds 32");
    QTest::newRow("short") << 3 << false << QString();
    // Exactly 32 bytes still fits, so nothing is told.
    QTest::newRow("as long as the record") << 32 << false << QString();
    QTest::newRow("one byte more") << 33 << false << tooLong.arg(33);
    QTest::newRow("1024-bit public key") << 148 << true << tooLong.arg(148);
    QTest::newRow("4096-bit public key") << 532 << true << tooLong.arg(532);
    QTest::newRow("no key, a password user") << 0 << false << QString();
    // A user who signs with a key but has no new key is told why; a password user with no key is
    // not.
    QTest::newRow("no new key, a key user")
        << 0 << true << QStringLiteral("no new key was made for this user");
}

// A card without the user's key says so, and why: in the summary before the
// write, and in a message after it.
void TestNewSmartCardWindow::keyLeftOffIsTold()
{
    QFETCH(int, keyBytes);
    QFETCH(bool, signsWithKey);
    QFETCH(QString, reason);

    QVERIFY(CardTestKit::installProfile(profilePath()));
    m_backend->addReader(readerA);
    auto card = std::make_shared<Acos3Card>(CardTestKit::blankCard());
    m_backend->insertCard(readerA, card);
    NewSmartCardWindow page;
    // A key of keyBytes bytes, all 'k'.
    const QByteArray key(keyBytes, 'k');
    page.setWriteMode(1042, QStringLiteral("ivan"), QStringLiteral("Pa55-word"), key, signsWithKey);
    const bool told = !reason.isEmpty();
    QCOMPARE(logText(page),
        QStringLiteral("Data for save:\nPoint ID:\t1042\nLogin:\tivan\nKey:\t%1 bytes\n")
                .arg(keyBytes)
            + (told ? QStringLiteral("The key will not be written: %1.").arg(reason) : QString()));

    pinField(page)->setValue(pin);
    DialogCatcher dialogs(DialogCatcher::TitleAndText);
    emit page.buttonClicked();
    // The write still completes; a left-off key adds exactly one dialog, and a fitting key adds
    // none.
    QCOMPARE(dialogs.seen,
        told ? QStringList { QStringLiteral(
            "Smart card|The data was written to the card without the key: %1.")
                                 .arg(reason) }
             : QStringList());
    QVERIFY(logText(page).contains(QStringLiteral("Save user data to scard complite")));
    QCOMPARE(CardTestKit::userRecord(*card, 0xF004, pin.toLatin1()),
        told ? QByteArray(32, 0) : key.leftJustified(32, '\0'));
    // Whatever happens to the key, the login is written, padded with zeros to 32 bytes.
    QCOMPARE(CardTestKit::userRecord(*card, 0xF001, pin.toLatin1()),
        QByteArray("ivan").leftJustified(32, '\0'));
}

// The setting names the profile; the file beside the settings file is then
// not read.
void TestNewSmartCardWindow::profileFromTheSetting()
{
    prepareBlankCard();
    const QString elsewhere = m_home.homePath() + QStringLiteral("/profiles/cards.conf");
    QVERIFY(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
    // After the move the file beside the settings is gone, so a write can only succeed through the
    // setting.
    QVERIFY(QFile::rename(profilePath(), elsewhere));
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Fenwary"),
            QStringLiteral("Fenwary Stallwick"));
        Settings(&store, nullptr).setCardProfilePath(elsewhere);
    }
    NewSmartCardWindow page;
    fillForWrite(page);
    DialogCatcher dialogs(DialogCatcher::TitleAndText);
    emit page.buttonClicked();
    // No dialog and a completed write show that the profile came from the path given in the
    // setting.
    QVERIFY2(dialogs.seen.isEmpty(), qPrintable(dialogs.seen.join('\n')));
    QVERIFY(logText(page).contains(QStringLiteral("Save user data to scard complite")));
}

void TestNewSmartCardWindow::readShowsTheSummary()
{
    prepareBlankCard();
    NewSmartCardWindow page;
    fillForWrite(page);
    DialogCatcher dialogs(DialogCatcher::TitleAndText);
    emit page.buttonClicked();
    // Kept so the key read back can be compared with the key that was written.
    const CardUserData written = page.userData();
    page.setReadMode();
    emit page.buttonClicked();
    QVERIFY(dialogs.seen.isEmpty());
    // The read summary is set between two frames and ends with a blank line, the same shape as the
    // write summary.
    QVERIFY2(logText(page).endsWith(frame
                 + "\nData from smart card:\nPoint ID:\t1042\nLogin:\tivan\n"
                   "Key:\t3 bytes\n\n"
                 + frame),
        qPrintable(logText(page)));
    QCOMPARE(page.userData().key, written.key);
    // After a read, userData holds the key but no login, though the log shows the login.
    QVERIFY(page.userData().login.isEmpty());
}

void TestNewSmartCardWindow::wrongPinThenTheRightOne()
{
    prepareBlankCard();
    NewSmartCardWindow page;
    fillForWrite(page);
    DialogCatcher dialogs(DialogCatcher::TitleAndText);
    emit page.buttonClicked();
    page.setReadMode();
    // A wrong PIN of the right length reaches the card and is refused there.
    pinField(page)->setValue(QStringLiteral("11111111"));
    emit page.buttonClicked();
    QCOMPARE(dialogs.seen,
        QStringList { "Smart card|Reading the card failed at \"Submit PIN code\": 7 tries left" });
    QVERIFY(!logText(page).contains(QStringLiteral("Data from smart card:")));
    pinField(page)->setValue(pin);
    emit page.buttonClicked();
    // The right PIN then reads without a further dialog.
    QCOMPARE(dialogs.seen.size(), 1);
    QVERIFY(logText(page).contains(QStringLiteral("Login:\tivan")));
}

void TestNewSmartCardWindow::shortPinReadSendsNothing()
{
    prepareBlankCard();
    NewSmartCardWindow page;
    page.setReadMode();
    pinField(page)->setValue(QStringLiteral("1234567"));
    DialogCatcher dialogs(DialogCatcher::TitleAndText);
    emit page.buttonClicked();
    QCOMPARE(dialogs.seen,
        QStringList { "PIN error|Error PIN code: PIN is empty or less important digits 8." });
    // The PIN is refused on its length alone, so no command is sent.
    QCOMPARE(m_backend->commandCount(), 0);
}

// A click, Enter, a mode change, a reader event and the page's release, all
// from inside a running write: one sequence, then the mode, the reader, and
// the release, in that order.
void TestNewSmartCardWindow::nothingOverlapsASequence()
{
    prepareBlankCard();
    // Built on the heap and watched through a QPointer, so the test can see when deleteLater
    // finally deletes it.
    QPointer<NewSmartCardWindow> page = new NewSmartCardWindow();
    fillForWrite(*page);
    QStringList lines;
    QStringList events;
    connect(page, &NewSmartCardWindow::readerArrived, this, [&] {
        events << QStringLiteral("readerArrived ") + (page->isWriteMode() ? "write" : "read");
    });
    connect(page, &QObject::destroyed, this, [&] { events << QStringLiteral("destroyed"); });
    // Waits for the readerArrived that comes with the page's reader, then clears it so only events
    // from inside the write are counted.
    QTRY_COMPARE(events.size(), 1);
    events.clear();
    bool interfered = false;
    // Each action line of the card is kept; when "Write security code AC1" appears the write is
    // under way and the page must report itself busy.
    connect(cardOf(*page), &KorvanePosSCard::currentAction, this, [&](const QString &line) {
        lines << line;
        // Interferes once only, since later action lines arrive while the same write goes on.
        if (interfered || line != QLatin1String("Write security code AC1"))
            return;
        interfered = true;
        QVERIFY(page->isBusy());
        QVERIFY(!page->isButtonEnabled());
        QVERIFY(!pinField(*page)->isEnabled());
        emit page->buttonClicked();
        emit pinField(*page)->returnPressed();
        page->setReadMode();
        m_backend->addReader(readerB);
        // The short waits let events run while the write is still out, so anything not held back
        // by the page would act now.
        QTest::qWait(50);
        page->deleteLater();
        QTest::qWait(50);
        // Neither the release nor the mode change takes effect while the sequence runs.
        QVERIFY(page);
        QVERIFY(page->isWriteMode());
    });
    DialogCatcher dialogs(DialogCatcher::TitleAndText);
    emit page->buttonClicked();
    QVERIFY(interfered);
    // The extra click and the Enter start no second write.
    QCOMPARE(lines.filter(QStringLiteral("Start save user data")).size(), 1);
    QCOMPARE(lines.last(), QStringLiteral("Save user data to scard complite"));
    QVERIFY(dialogs.seen.isEmpty());
    QTRY_VERIFY(!page);
    // After the write the mode change, then the reader event (now seen in read mode), then the
    // destruction take effect, in that order.
    QCOMPARE(events, QStringList({ "readerArrived read", "destroyed" }));
}

void TestNewSmartCardWindow::keyboardStaysWithThePage_data()
{
    QTest::addColumn<bool>("writeMode");
    QTest::addColumn<bool>("cardInserted");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("write") << true << true << QStringList();
    QTest::newRow("read") << false << true << QStringList();
    // Without a card the press is refused with a reader error before any card work.
    QTest::newRow("refused: no card")
        << true << false
        << QStringList { "Reader error|Insert card ACOS to the selected card reader" };
}

// The PIN is typed as soon as the page opens; after the sequence (and its
// message) the keyboard is still in the page, so Esc closes it.
void TestNewSmartCardWindow::keyboardStaysWithThePage()
{
    QFETCH(bool, writeMode);
    QFETCH(bool, cardInserted);
    QFETCH(QStringList, messages);

    if (cardInserted)
        prepareBlankCard();
    NewSmartCardWindow page;
    fillForWrite(page);
    if (!writeMode) {
        // For the read row a blank card is written first, its dialogs taken by this catcher, so
        // the later read has data to find.
        DialogCatcher writing;
        emit page.buttonClicked();
        page.setReadMode();
    }
    // The PIN is cleared so that typing it below is what fills the field.
    pinField(page)->setValue(QString());
    page.show();
    QVERIFY(FrameDriver::activate(&page));
    auto *pinEditor = pinField(page)->findChild<QLineEdit *>();
    // Focus must be in the PIN editor as soon as the page is activated, with no click.
    QCOMPARE(QApplication::focusWidget(), pinEditor);

    DialogCatcher dialogs(DialogCatcher::TitleAndText);
    // Each digit is sent to the page's window, not the editor, so focus decides where it lands.
    for (const QChar digit : pin)
        QTest::keyClick(page.windowHandle(), digit.toLatin1());
    QCOMPARE(pinField(page)->value().toString(), pin);
    QTest::keyClick(page.windowHandle(), Qt::Key_Return);
    QCOMPARE(dialogs.seen, messages);
    QVERIFY(
        logText(page).contains(writeMode ? "complite" : "Data from smart card:") == cardInserted);
    // After the sequence and any dialog, the page must be active again with focus back in the PIN
    // editor.
    QTRY_VERIFY(page.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), pinEditor);
    QSignalSpy closed(&page, &NewBaseWidget::closeClicked);
    // Esc in the page emits closeClicked once.
    QTest::keyClick(page.windowHandle(), Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
}

void TestNewSmartCardWindow::messagesBelongToThePage_data()
{
    QTest::addColumn<bool>("otherWindowActive");
    QTest::newRow("no window active") << false;
    QTest::newRow("another window active") << true;
}

// A message of the page opens over the page, whichever window is active
// when it comes: after a long card sequence the operator may be elsewhere.
void TestNewSmartCardWindow::messagesBelongToThePage()
{
    QFETCH(bool, otherWindowActive);
    NewSmartCardWindow page;
    page.setReadMode();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QWidget other;
    // Either no window or another window is made active before the press.
    QVERIFY(FrameDriver::makeActive(otherWindowActive ? &other : nullptr));
    FrameDriver::OwnedMessage message;
    FrameDriver::Watchdog watchdog;
    // Records the title and owner of the next NewDialogWidget shown.
    FrameDriver::noteOwnerOfNext<NewDialogWidget>(&message);
    // No reader exists, so the press ends in a "Reader error" dialog.
    emit page.buttonClicked();
    QCOMPARE(message.title, QStringLiteral("Reader error"));
    // The dialog's owner is the page in both rows, not the window that was active.
    QCOMPARE(message.owner.data(), &page);
    QVERIFY(!watchdog.fired());
}

// While the card works the page says so; a card that keeps back its answer
// is told as not answering, with what the operator can do, until it answers.
void TestNewSmartCardWindow::cardNotAnsweringIsToldUntilItAnswers()
{
    auto waiting = useWaitingBackend();
    NewSmartCardWindow page;
    fillForWrite(page);
    // Before anything runs, the page shows no card state.
    QCOMPARE(CardAtWork::stateText(page), QString());
    DialogCatcher dialogs(DialogCatcher::TitleAndText);
    // Runs a write through a card that holds one answer for a while, and returns the state texts
    // the page showed, in order.
    const QStringList seen = CardAtWork::writeThroughASilence(page, *waiting);
    QVERIFY(dialogs.seen.isEmpty());
    QCOMPARE(seen.mid(0, 3),
        QStringList({ CardAtWork::working(), CardAtWork::notAnswering(), CardAtWork::working() }));
    // After that the not-answering state does not return.
    QVERIFY(!seen.mid(3).contains(CardAtWork::notAnswering()));
    // When the write ends, the state text is cleared.
    QCOMPARE(CardAtWork::stateText(page), QString());
    QVERIFY(logText(page).contains(QStringLiteral("Save user data to scard complite")));
}

// The card is pulled while a command waits for it. The readers are not
// looked at until the write is back: nothing acts on the card's connection
// under the command, which alone fails, as a card taken out, and ends the
// write at its step.
void TestNewSmartCardWindow::cardPulledWhileItsCommandIsOut()
{
    auto waiting = useWaitingBackend();
    NewSmartCardWindow page;
    fillForWrite(page);
    const QString step = QStringLiteral("Write Login to file F001");
    holdLoginWrite(*waiting, page);
    bool pulled = false;
    // Checks every 10 ms until the waiting backend holds the login write.
    QTimer operatorAtTheCounter;
    connect(&operatorAtTheCounter, &QTimer::timeout, this, [&] {
        // Acts once only, and only while the command is held.
        if (pulled || !waiting->isHolding())
            return;
        pulled = true;
        // The card is removed while its command is out; the answer is released 200 ms later.
        m_backend->removeCard(readerA);
        // Long enough for several looks at the readers, were they made.
        QTimer::singleShot(200, this, [&waiting] { waiting->release(); });
    });
    operatorAtTheCounter.start(10);
    QSignalSpy failures(cardOf(page), &KorvanePosSCard::exception);
    // Default mode, so each entry is the text alone, without a title.
    DialogCatcher dialogs;
    emit page.buttonClicked();
    QVERIFY(pulled);
    const QString error
        = QStringLiteral("Writing the card failed at \"%1\": the card was taken out of the reader")
              .arg(step);
    // Exactly one dialog, which names the step whose command was out and gives the removed card as
    // the cause.
    QCOMPARE(dialogs.seen, QStringList { error });
    QCOMPARE(failures.count(), 1);
    // The exception carries the removed-card code from the WinsCard layer.
    QCOMPARE(uint(failures[0][0].toInt()), uint(ESDK2::WinsCard::SCARD_W_REMOVED_CARD));
    // No connection to the card is left open after the failed write.
    QCOMPARE(m_backend->connectionCount(), 0);
    QVERIFY(!page.isBusy());
}

// The program is closed while a card command is out: the command's answer
// is still waited for (it comes from another thread here, since no event
// runs any more), no further command goes to the card, the connection is
// closed and the click returns.
void TestNewSmartCardWindow::quittingDuringACardCommand()
{
    auto waiting = useWaitingBackend();
    NewSmartCardWindow page;
    fillForWrite(page);
    holdLoginWrite(*waiting, page);
    std::atomic<bool> quitting { false };
    std::thread answer;
    QTimer closer;
    // Checks every 10 ms until the login write is held.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (quitting || !waiting->isHolding())
            return;
        quitting = true;
        // The answer is released from a thread after 300 ms, since once quit is called no event
        // comes to release it.
        answer = std::thread([&waiting] {
            QThread::msleep(300);
            waiting->release();
        });
        // Quits while the page is still waiting for the held answer.
        QCoreApplication::quit();
    });
    closer.start(10);
    emit page.buttonClicked();
    // The thread refers to waiting, so it is joined before waiting goes out of scope.
    if (answer.joinable())
        answer.join();
    QVERIFY(quitting);
    QCOMPARE(cardOf(page)->lastError(),
        QStringLiteral(
            "Writing the card failed at \"Write Password to file F002\": the program is closing"));
    // The connection is closed and the page is no longer busy, though the write did not finish.
    QCOMPARE(m_backend->connectionCount(), 0);
    QVERIFY(!page.isBusy());
}

// Builds the application and runs every private slot in declared order; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestNewSmartCardWindow)
#include "testnewsmartcardwindow.moc"
