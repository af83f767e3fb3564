// The smart-card page in the program's look, for the gallery: the data to
// write (for a key user with a new key, too long for the card, and without
// one), a write under way, its end and its message about the key, a failure
// and its dialog, a read, the reader error, the card at work and not
// answering, and a card written whose PIN list entry was not. Pictures in
// screenshots/look/ (xvfb/ on a real X server).

#include "cardatwork.h"
#include "cardtestkit.h"
#include "dialogcatcher.h"
#include "fakebackend.h"
#include "filesizelimit.h"
#include "gallery.h"
#include "testhome.h"

#include "panelry/lineeditinputfieldview.h"
#include "panelry/newdialogwidget.h"
#include "stallwick/resources/resources.h"
#include "stallwick/smartcard/korvaneposscard.h"
#include "stallwick/smartcard/newsmartcardwindow.h"

#include <QPushButton>
#include <QtTest>

namespace {

// The card goes into this reader only; init() adds otherReader before it, so the page lists two
// readers.
const QString reader = QStringLiteral("ACS ACR38U 00 00");
const QString otherReader = QStringLiteral("Generic USB reader 01 00");
const QString pin = QStringLiteral("24681357");
// Passed to Gallery::show for every page picture, so the page shots share one size.
const QSize pageSize(760, 0);

// Pictures the next message dialog and ends it.
class DialogShooter : public QObject
{
public:
    // Ticks every 10 ms from whatever event loop is turning, so it can catch a dialog that opens
    // while emit page.buttonClicked() has not yet returned. A tick that finds a visible
    // NewDialogWidget pictures it, keeps its text and emits closeClicked to end it. The timer is
    // never stopped, so a later dialog in the same test would overwrite saved and text.
    explicit DialogShooter(const QString &name) : m_name(name)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = FrameDriver::visibleTopLevel<NewDialogWidget>();
            if (!dialog)
                return;
            // The && skips the shot and the save when show fails, leaving saved false.
            saved = Gallery::show(dialog) && Gallery::save(Gallery::shoot(dialog), m_name);
            text = dialog->text();
            emit dialog->closeClicked();
        });
        m_timer.start(10);
    }

    // Stays false when no dialog appears, so QVERIFY(dialog.saved) also checks that a dialog was
    // shown.
    bool saved = false;
    QString text;

private:
    QString m_name;
    QTimer m_timer;
};

} // namespace

class TestSmartCardGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void write_data();
    void write();
    void writeFails();
    void read();
    void readerError();
    void cardAtWork();
    void pinListNotWritten();

private:
    // The default is the same 148-byte key as the "a new key" row, which the card's 32-byte key
    // record cannot hold.
    void startWrite(NewSmartCardWindow &page, const QByteArray &key = QByteArray(148, '\x06'));

    TestHome m_home;
    std::shared_ptr<ESDK2::FakeBackend> m_backend;
    std::shared_ptr<Acos3Card> m_card;
};

void TestSmartCardGallery::initTestCase()
{
    StallwickResources::applyLook();
}

void TestSmartCardGallery::init()
{
    // Each test starts from an empty home, a fresh profile and a fresh backend with a blank card
    // in reader.
    QVERIFY(m_home.emptyHome());
    QVERIFY(CardTestKit::installProfile(
        m_home.configPath() + QStringLiteral("/Fenwary/cardprofile.conf")));
    m_backend = std::make_shared<ESDK2::FakeBackend>(5);
    // The page reaches the card through whichever backend is installed here. cleanup() uninstalls
    // it again.
    ESDK2::CardBackend::install(m_backend);
    m_backend->addReader(otherReader);
    m_backend->addReader(reader);
    m_card = std::make_shared<Acos3Card>(CardTestKit::blankCard());
    m_backend->insertCard(reader, m_card);
}

void TestSmartCardGallery::cleanup()
{
    ESDK2::CardBackend::install(nullptr);
}

void TestSmartCardGallery::startWrite(NewSmartCardWindow &page, const QByteArray &key)
{
    // findChild returns the first LineEditInputFieldView, which is where the write takes its PIN.
    page.setWriteMode(
        1042, QStringLiteral("operator.north"), QStringLiteral("Pa55-word"), key, true);
    page.findChild<LineEditInputFieldView *>()->setValue(pin);
}

void TestSmartCardGallery::write_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("reason");
    // The reason is put into the expected dialog text in write(). For "no new key", the text ends
    // "without the key: no new key was made for this user."
    QTest::newRow("a new key") << QStringLiteral("smartcard_write") << QByteArray(148, '\x06')
                               << QStringLiteral(
                                      "the key has 148 bytes, the card's key record holds 32");
    QTest::newRow("no new key") << QStringLiteral("smartcard_write_nokey") << QByteArray()
                                << QStringLiteral("no new key was made for this user");
}

void TestSmartCardGallery::write()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, key);
    QFETCH(QString, reason);
    NewSmartCardWindow page;
    startWrite(page, key);
    QVERIFY(Gallery::show(&page, pageSize));
    QVERIFY(Gallery::save(Gallery::shoot(&page), name + QStringLiteral("_summary")));

    // Set only when the write shows its "Write F002 file definition" step, so the running picture
    // is taken mid-write. If that step never shows, the check at 145 fails.
    bool shotRunning = false;
    connect(page.findChild<KorvanePosSCard *>(), &KorvanePosSCard::currentAction, this,
        [&](const QString &line) {
            if (line == QLatin1String("Write F002 file definition"))
                shotRunning
                    = Gallery::save(Gallery::shoot(&page), name + QStringLiteral("_running"));
        });
    // Made before the click so its timer is already running while the write runs.
    DialogShooter dialog(name + QStringLiteral("_key_left_off"));
    emit page.buttonClicked();
    QVERIFY(shotRunning);
    QVERIFY(dialog.saved);
    QCOMPARE(dialog.text,
        QStringLiteral("The data was written to the card without the key: %1.").arg(reason));
    // Taken after the dialog has been closed, so it shows the page as the write leaves it.
    QVERIFY(Gallery::save(Gallery::shoot(&page), name + QStringLiteral("_done")));
}

void TestSmartCardGallery::writeFails()
{
    // Inserting into the same reader replaces the blank card. This card's issuer code differs, so
    // the write stops at "Submit IC code".
    Acos3Card::Options options;
    options.issuerCode = "OTHER-IC";
    m_backend->insertCard(reader, std::make_shared<Acos3Card>(options));
    NewSmartCardWindow page;
    startWrite(page);
    QVERIFY(Gallery::show(&page, pageSize));
    DialogShooter dialog(QStringLiteral("smartcard_write_failed_dialog"));
    emit page.buttonClicked();
    QVERIFY(dialog.saved);
    QVERIFY(
        dialog.text.startsWith(QStringLiteral("Writing the card failed at \"Submit IC code\"")));
    QVERIFY(Gallery::save(Gallery::shoot(&page), QStringLiteral("smartcard_write_failed")));
}

void TestSmartCardGallery::read()
{
    NewSmartCardWindow page;
    startWrite(page);
    // The default key is too long, so the write raises exactly one key-left-off dialog. The read
    // then runs on a written card.
    DialogCatcher keyLeftOff;
    emit page.buttonClicked();
    QCOMPARE(keyLeftOff.seen.size(), 1);
    page.setReadMode();
    QVERIFY(Gallery::show(&page, pageSize));
    emit page.buttonClicked();
    QVERIFY(Gallery::save(Gallery::shoot(&page), QStringLiteral("smartcard_read")));
}

void TestSmartCardGallery::readerError()
{
    // With the reader empty, the read click can only end in the reader-error dialog checked below.
    m_backend->removeCard(reader);
    NewSmartCardWindow page;
    page.setReadMode();
    QVERIFY(Gallery::show(&page, pageSize));
    DialogShooter dialog(QStringLiteral("smartcard_reader_error"));
    emit page.buttonClicked();
    QVERIFY(dialog.saved);
    QCOMPARE(dialog.text, QStringLiteral("Insert card ACOS to the selected card reader"));
}

void TestSmartCardGallery::cardAtWork()
{
    // Replaces the FakeBackend installed by init(). It gets the same two readers in the same
    // order, and cleanup() uninstalls it.
    auto waiting = std::make_shared<WaitingBackend>();
    ESDK2::CardBackend::install(waiting);
    waiting->addReader(otherReader);
    waiting->addReader(reader);
    waiting->insertCard(reader, std::make_shared<Acos3Card>(CardTestKit::blankCard()));
    NewSmartCardWindow page;
    // A 3-byte key fits the card's key record, so no key-left-off dialog interrupts the write.
    startWrite(page, "K3y");
    QVERIFY(Gallery::show(&page, pageSize));
    QStringList saved;
    // A state may be reported many times, but each picture is saved once. Other states give an
    // empty name and are skipped.
    CardAtWork::writeThroughASilence(page, *waiting, [&](const QString &state) {
        const QString name = state == CardAtWork::working() ? QStringLiteral("smartcard_card_working")
            : state == CardAtWork::notAnswering() ? QStringLiteral("smartcard_card_not_answering")
                                                  : QString();
        if (!name.isEmpty() && !saved.contains(name) && Gallery::save(Gallery::shoot(&page), name))
            saved << name;
    });
    // The order is checked too: the working picture must come before the not-answering one.
    QCOMPARE(saved,
        QStringList({ "smartcard_card_working", "smartcard_card_not_answering" }));
}

// No file may grow while the card is written: the PIN list cannot take its
// entry, as on a full disk. The pictures are written after.
void TestSmartCardGallery::pinListNotWritten()
{
    NewSmartCardWindow page;
    startWrite(page, "K3y");
    QVERIFY(Gallery::show(&page, pageSize));
    // A limit of 0 bytes lets no file grow. isActive() checks that the limit actually took hold.
    FileSizeLimit noRoom(0);
    QVERIFY(noRoom.isActive());
    // Lifted when the page shows the "complite" line, so the dialog and page pictures can still be
    // saved afterwards.
    connect(page.findChild<KorvanePosSCard *>(), &KorvanePosSCard::currentAction, this,
        [&noRoom](const QString &line) {
            if (line == QLatin1String("Save user data to scard complite"))
                noRoom.lift();
        });
    DialogShooter dialog(QStringLiteral("smartcard_pin_list_not_written_dialog"));
    emit page.buttonClicked();
    QVERIFY(dialog.saved);
    // The dialog text is printed on failure, so a different message can be seen in the test
    // output.
    QVERIFY2(dialog.text.startsWith(QStringLiteral("The card was written and read back")),
        qPrintable(dialog.text));
    QVERIFY(Gallery::save(Gallery::shoot(&page), QStringLiteral("smartcard_pin_list_not_written")));
}

QTEST_MAIN(TestSmartCardGallery)
#include "testsmartcardgallery.moc"
