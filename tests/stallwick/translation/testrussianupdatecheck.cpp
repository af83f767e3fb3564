// The update check's dialogs with the language "ru", against the local dealer
// server's update listener, in the program's look.

#include "dealerserver.h"
#include "framedriver.h"
#include "russiantranslation.h"
#include "testhome.h"
#include "widgettexts.h"

#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "stallwick/core/update/checkversion.h"

#include <QDir>
#include <QPointer>
#include <QTextDocument>
#include <QtTest>

namespace {

QByteArray versionsFile(const QByteArray &programs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<versions>\n" + programs + "</versions>\n";
}

QByteArray program(const QByteArray &version, const QByteArray &attributes = QByteArray())
{
    return "  <program version=\"" + version + "\" " + attributes
        + ">\n    <url platform=\"windows\">http://downloads.example/stallwick.exe</url>\n"
          "  </program>\n";
}

QString shownText(const NewDialogWidget *dialog)
{
    QTextDocument document;
    document.setHtml(dialog->text());
    return document.toPlainText();
}

}

class TestRussianUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void dialog_data();
    void dialog();

private:
    TestHome home;
    DealerServer server;
    RussianTranslation translation;
    QPointer<CheckVersion> check;
};

void TestRussianUpdateCheck::initTestCase()
{
    QVERIFY(translation.isInstalled());
    StallwickResources::applyLook();
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    QDir().mkpath(QStringLiteral(STALLWICK_SCREENSHOTS));
}

void TestRussianUpdateCheck::cleanup()
{
    delete check;
}

void TestRussianUpdateCheck::dialog_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("screenshot");

    QTest::newRow("optional") << versionsFile(program("3.16"))
                              << QStringLiteral("Доступна новая версия 3.16 программы.\n"
                                                "Список изменений")
                              << QStringLiteral("Продолжить")
                              << QStringLiteral("ru_checkversion_optional.png");
    QTest::newRow("mandatory") << versionsFile(program("3.16", "required=\"1\""))
                               << QStringLiteral("Для продолжения работы с программой\n"
                                                 "необходима новая версия 3.16\n"
                                                 "Список изменений")
                               << QStringLiteral("Закрыть")
                               << QStringLiteral("ru_checkversion_mandatory.png");
    QTest::newRow("error") << QByteArray("nonsense")
                           << QStringLiteral("Ошибка проверки обновлений\n"
                                             "Неверное содержимое файла")
                           << QStringLiteral("Закрыть")
                           << QStringLiteral("ru_checkversion_error.png");
}

void TestRussianUpdateCheck::dialog()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(QString, screenshot);
    QVERIFY(server.setUpdateFile(QStringLiteral("versions.xml"), file));

    check = new CheckVersion(server.updateHost());
    check->check();
    NewDialogWidget *dialog = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&dialog] { return (dialog = FrameDriver::visibleTopLevel<NewDialogWidget>()); }, 20000));

    WidgetTexts::settleLayouts();
    QCOMPARE(dialog->headerWidget()->title(), QStringLiteral("Проверка обновлений"));
    QCOMPARE(shownText(dialog).trimmed(), text);
    QCOMPARE(dialog->buttonText(), button);
    QVERIFY2(WidgetTexts::englishLeft(dialog).isEmpty(),
        qPrintable(WidgetTexts::englishLeft(dialog).join(" | ")));
    QVERIFY2(WidgetTexts::clipped(dialog).isEmpty(),
        qPrintable(WidgetTexts::clipped(dialog).join(" | ")));
    QVERIFY(dialog->grab().save(QStringLiteral(STALLWICK_SCREENSHOTS "/") + screenshot));
}

QTEST_MAIN(TestRussianUpdateCheck)
#include "testrussianupdatecheck.moc"
