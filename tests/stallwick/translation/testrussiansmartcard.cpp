// The smart-card page with the language "ru": a write and a read on an
// in-memory ACOS3 card, every line of its log in Russian, the notes on a
// key too long for the card, the card at work and not answering, and a card
// written whose PIN list entry was not.

#include "acos3card.h"
#include "cardatwork.h"
#include "cardtestkit.h"
#include "fakebackend.h"
#include "framedriver.h"
#include "filesizelimit.h"
#include "russiantranslation.h"
#include "testhome.h"
#include "widgettexts.h"

#include "panelry/lineeditinputfieldview.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "stallwick/smartcard/newsmartcardwindow.h"

#include <QDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

const QString reader = QStringLiteral("ACS ACR39U ICC Reader 00 00");
const QString pin = QStringLiteral("24681357");
const QString frame(27, QLatin1Char('='));

QString logText(NewSmartCardWindow &page)
{
    return page.findChild<QTextEdit *>()->toPlainText();
}

}

class TestRussianSmartCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writeThenRead();
    void keyLeftOff();
    void cardAtWork();
    void pinListNotWritten();

private:
    void inspect(QWidget *page, const QString &screenshot);
    bool showForWrite(NewSmartCardWindow &page);

    TestHome home;
    RussianTranslation translation;
    std::shared_ptr<ESDK2::FakeBackend> backend;
};

void TestRussianSmartCard::initTestCase()
{
    QVERIFY(translation.isInstalled());
    StallwickResources::applyLook();
    QVERIFY(QDir().mkpath(QStringLiteral(STALLWICK_SCREENSHOTS)));
    QVERIFY(CardTestKit::installProfile(
        home.configPath() + QStringLiteral("/Fenwary/cardprofile.conf")));
    backend = std::make_shared<ESDK2::FakeBackend>(5);
    ESDK2::CardBackend::install(backend);
    backend->addReader(reader);
    backend->insertCard(reader, std::make_shared<Acos3Card>(CardTestKit::blankCard()));
}

void TestRussianSmartCard::inspect(QWidget *page, const QString &screenshot)
{
    WidgetTexts::settleLayouts();
    QVERIFY2(WidgetTexts::englishLeft(page).isEmpty(),
        qPrintable(WidgetTexts::englishLeft(page).join(" | ")));
    QVERIFY2(
        WidgetTexts::clipped(page).isEmpty(), qPrintable(WidgetTexts::clipped(page).join(" | ")));
    if (auto *log = page->findChild<QTextEdit *>())
        QVERIFY2(WidgetTexts::englishLines(log->toPlainText()).isEmpty(),
            qPrintable(WidgetTexts::englishLines(log->toPlainText()).join(" | ")));
    QVERIFY(page->grab().save(QStringLiteral(STALLWICK_SCREENSHOTS "/") + screenshot));
}

// The page on screen with a user's data to write and the PIN typed.
bool TestRussianSmartCard::showForWrite(NewSmartCardWindow &page)
{
    page.resize(900, 700);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        return false;
    page.setWriteMode(1042, QStringLiteral("ivan"), QStringLiteral("Pa55-word"), "K3y");
    page.findChild<LineEditInputFieldView *>()->setValue(pin);
    return true;
}

void TestRussianSmartCard::writeThenRead()
{
    NewSmartCardWindow page;
    page.resize(900, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.headerWidget()->title(), QStringLiteral("Смарт-карты"));

    page.setWriteMode(1042, QStringLiteral("ivan"), QStringLiteral("Pa55-word"), "K3y");
    QCOMPARE(page.buttonText(), QStringLiteral("Записать данные на смарт-карту"));
    page.findChild<LineEditInputFieldView *>()->setValue(pin);
    emit page.buttonClicked();
    const QStringList written = logText(page).split(QLatin1Char('\n'));
    QCOMPARE(written.mid(0, 5),
        QStringList(
            { "Данные для записи:", "ID точки:\t1042", "Логин:\tivan", "Ключ:\t3 Б", "" }));
    QCOMPARE(
        written.value(6), "Начало записи данных пользователя на смарт-карту, карт-ридер " + reader);
    QCOMPARE(written.mid(written.size() - 2),
        QStringList({ "Запись данных на смарт-карту завершена", frame }));
    inspect(&page, QStringLiteral("ru_smartcard_write.png"));

    page.setReadMode();
    QCOMPARE(page.buttonText(), QStringLiteral("Прочитать со смарт-карты"));
    emit page.buttonClicked();
    QVERIFY2(
        logText(page).endsWith(frame
            + "\nДанные со смарт-карты:\nID точки:\t1042\nЛогин:\tivan\nКлюч:\t3 Б\n\n" + frame),
        qPrintable(logText(page)));
    inspect(&page, QStringLiteral("ru_smartcard_read.png"));
}

// A 1024-bit public key does not fit the card: said before and after the write.
void TestRussianSmartCard::keyLeftOff()
{
    NewSmartCardWindow page;
    page.resize(900, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.setWriteMode(1042, QStringLiteral("ivan"), QStringLiteral("Pa55-word"),
        QByteArray(148, '\x06'));
    const QString reason
        = QStringLiteral("ключ занимает 148 Б, а запись ключа на карте вмещает 32 Б");
    QVERIFY2(logText(page).endsWith(QStringLiteral("Ключ:\t148 Б\nКлюч не будет записан: ")
                 + reason + QLatin1Char('.')),
        qPrintable(logText(page)));
    inspect(&page, QStringLiteral("ru_smartcard_key_summary.png"));

    page.findChild<LineEditInputFieldView *>()->setValue(pin);
    QString message;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [this, &message] {
        auto *dialog = FrameDriver::visibleTopLevel<NewDialogWidget>();
        if (!dialog || !message.isNull())
            return;
        message = dialog->text();
        inspect(dialog, QStringLiteral("ru_smartcard_key_left_off.png"));
        emit dialog->closeClicked();
    });
    answer.start(10);
    emit page.buttonClicked();
    QCOMPARE(message, QStringLiteral("Данные записаны на карту без ключа: ") + reason + '.');
}

void TestRussianSmartCard::cardAtWork()
{
    auto waiting = std::make_shared<WaitingBackend>();
    ESDK2::CardBackend::install(waiting);
    waiting->addReader(reader);
    waiting->insertCard(reader, std::make_shared<Acos3Card>(CardTestKit::blankCard()));
    NewSmartCardWindow page;
    QVERIFY(showForWrite(page));
    const QString working = QStringLiteral("Идёт работа со смарт-картой, подождите.");
    const QString notAnswering = QStringLiteral(
        "Смарт-карта не отвечает уже 10 с. Чтобы прекратить ожидание, извлеките её из "
        "карт-ридера.");
    int shots = 0;
    const QStringList seen
        = CardAtWork::writeThroughASilence(page, *waiting, [&](const QString &state) {
              if (state == working && shots == 0)
                  inspect(&page, QStringLiteral("ru_smartcard_card_working.png"));
              else if (state == notAnswering)
                  inspect(&page, QStringLiteral("ru_smartcard_card_not_answering.png"));
              ++shots;
          });
    ESDK2::CardBackend::install(backend);
    QCOMPARE(seen.mid(0, 3), QStringList({ working, notAnswering, working }));
    QVERIFY(logText(page).contains(QStringLiteral("Запись данных на смарт-карту завершена")));
}

// No file may grow while the card is written: the PIN list cannot take its
// entry, as on a full disk. The picture is written after.
void TestRussianSmartCard::pinListNotWritten()
{
    NewSmartCardWindow page;
    QVERIFY(showForWrite(page));
    FileSizeLimit noRoom(0);
    QVERIFY(noRoom.isActive());
    QString message;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *dialog = FrameDriver::visibleTopLevel<NewDialogWidget>();
        if (!dialog || !message.isNull())
            return;
        noRoom.lift();
        message = dialog->text();
        inspect(dialog, QStringLiteral("ru_smartcard_pin_list_not_written.png"));
        emit dialog->closeClicked();
    });
    answer.start(10);
    emit page.buttonClicked();
    QVERIFY2(message.startsWith(QStringLiteral("Смарт-карта записана и проверена чтением")),
        qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("в список PIN-кодов \"%1/Stallwick/StallwickPINS.txt\"")
                                  .arg(home.homePath())),
        qPrintable(message));
}

QTEST_MAIN(TestRussianSmartCard)
#include "testrussiansmartcard.moc"
