// The smart-card page on the real PC/SC stack: a private pcscd with the vpcd
// reader driver and the virtual ACOS3 card, checked afterwards by scriptor
// with hand-written commands.

#include "cardtestkit.h"
#include "dialogcatcher.h"
#include "fakebackend.h"
#include "framedriver.h"
#include "scriptor.h"
#include "testhome.h"
#include "tools/acos3sim/pcscrig.h"

#include "panelry/comboboxvariantfieldview.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "stallwick/smartcard/korvaneposscard.h"
#include "stallwick/smartcard/newsmartcardwindow.h"
#include "stallwick/smartcard/pinlistfile.h"

#include <QElapsedTimer>
#include <QTextEdit>
#include <QtTest>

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
    // Last: after a card died in the middle of a command, vpcd takes seconds
    // to take the next one.
    void cardDyingDuringTheCodes();

private:
    QString insertCard(const QStringList &options = {});
    bool readerShown(NewSmartCardWindow &page);
    bool writeWithPage(NewSmartCardWindow &page, DialogCatcher &dialogs);
    int commandsBeforeLine(const QString &line);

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

// A blank card that takes the test profile's issuer code.
QString TestSmartCardOverPcscd::insertCard(const QStringList &options)
{
    return m_rig.insertCard(
        QStringList { QStringLiteral("--profile"), CardTestKit::testProfileSource() } + options);
}

// The page as the operator meets it: its reader chosen once pcscd has told.
bool TestSmartCardOverPcscd::readerShown(NewSmartCardWindow &page)
{
    auto *field = page.findChild<ComboBoxVariantFieldView *>();
    return QTest::qWaitFor([&] { return field->currentText() == m_rig.readerName(); }, eventWaitMs);
}

bool TestSmartCardOverPcscd::writeWithPage(NewSmartCardWindow &page, DialogCatcher &dialogs)
{
    page.setWriteMode(1042, login, QStringLiteral("Pa55-word"), "K3y");
    page.findChild<LineEditInputFieldView *>()->setValue(pin);
    if (!readerShown(page))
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

    const QByteArray pinBytes = pin.toLatin1();
    QStringList commands { command("80 20 06 00 08", pinBytes) };
    QStringList expected { "90 00" };
    const QByteArray values[] = { "1042", login.toLatin1(), "Pa55-word", "1", "K3y" };
    for (int i = 0; i < 5; ++i) {
        commands << QStringLiteral("80 A4 00 00 02 F0 0%1").arg(i) << "80 B2 00 00 20";
        expected << QStringLiteral("91 0%1").arg(i) << recordOf(values[i]) + " 90 00";
    }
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

// A faulty card that answers every record read with status 90 00 but not
// with the 32 bytes asked for: the page tells the read failed.
void TestSmartCardOverPcscd::recordsOfAnotherLengthFailTheRead()
{
    QFETCH(int, answered);
    const QString error
        = insertCard({ QStringLiteral("--user-record-bytes"), QString::number(answered) });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    NewSmartCardWindow page;
    DialogCatcher dialogs;
    QVERIFY2(writeWithPage(page, dialogs), qPrintable(dialogs.seen.join('\n')));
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

// How many commands the card gets before the line is shown, counted on the
// in-memory card with the same profile.
int TestSmartCardOverPcscd::commandsBeforeLine(const QString &line)
{
    auto backend = std::make_shared<ESDK2::FakeBackend>(5);
    ESDK2::CardBackend::install(backend);
    backend->addReader(QStringLiteral("count"));
    backend->insertCard(
        QStringLiteral("count"), std::make_shared<Acos3Card>(CardTestKit::blankCard()));
    int count = -1;
    {
        KorvanePosSCard card;
        card.setProfilePath(m_profile);
        connect(&card, &KorvanePosSCard::currentAction, this, [&](const QString &shown) {
            if (shown == line && count < 0)
                count = backend->commandCount();
        });
        CardUserData data;
        data.pointId = QStringLiteral("1");
        data.login = data.password = QStringLiteral("x");
        data.pin = pin;
        card.writeUserData(QStringLiteral("count"), data, QString());
    }
    ESDK2::CardBackend::install(nullptr);
    return count;
}

void TestSmartCardOverPcscd::cardDyingDuringTheCodes()
{
    const int dieAfter = commandsBeforeLine(QStringLiteral("Write security code AC2"));
    QVERIFY(dieAfter > 0);
    const QString error = insertCard({ QStringLiteral("--die-after"), QString::number(dieAfter) });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    NewSmartCardWindow page;
    m_rig.follow(page.findChild<KorvanePosSCard *>());
    DialogCatcher dialogs;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!writeWithPage(page, dialogs));
    QVERIFY2(clock.elapsed() < 60000, "the page waited a minute for a dead card");
    QCOMPARE(dialogs.seen.size(), 1);
    QVERIFY2(dialogs.seen[0].startsWith("Writing the card failed at \"Write security code AC2\""),
        qPrintable(dialogs.seen[0]));
    const QString log = page.findChild<QTextEdit *>()->toPlainText();
    QVERIFY(!log.contains(QStringLiteral("complite")));
    QVERIFY(page.isButtonEnabled());
    QVERIFY(page.findChild<LineEditInputFieldView *>()->isEnabled());

    QString fresh = insertCard();
    for (int attempt = 0; attempt < 3 && !fresh.isEmpty(); ++attempt)
        fresh = insertCard();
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
