// The interface with the language "ru": what the operator reads is Russian,
// fits its widget, and what the program writes for other software stays as
// it was.

#include "framedriver.h"
#include "russiantranslation.h"
#include "testhome.h"
#include "widgettexts.h"

#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "panelry/paginatorwidget.h"
#include "panelry/standardvalidator.h"
#include "panelry/validationresult.h"
#include "platform/data/stagepoint.h"
#include "platform/data/stageuser.h"
#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/signin/newloginwindow.h"
#include "stallwick/core/windows/settingswindow.h"
#include "stallwick/core/storage/userconfig.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

class TestRussianInterface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void validatorMessage_data();
    void validatorMessage();
    void paginator();
    void messageDialogButton();
    void signInWindow();
    void settingsWindow();
    void userConfigKeepsEnglishNames();

private:
    TestHome home;
    RussianTranslation translation;
};

void TestRussianInterface::initTestCase()
{
    QVERIFY(translation.isInstalled());
    StallwickResources::applyLook();
    QDir().mkpath(QStringLiteral(STALLWICK_SCREENSHOTS));
}

void TestRussianInterface::validatorMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");

    QTest::newRow("russian letters")
        << QStringLiteral("Вход") << -1 << -1 << int(ValidationResult::RussianLetters)
        << QStringLiteral("Содержит русские символы");
    QTest::newRow("not filled") << QString() << -1 << -1 << int(ValidationResult::NotFilled)
                                << QStringLiteral("Не заполнено");
    QTest::newRow("spaces") << QStringLiteral("a b") << -1 << -1
                            << int(ValidationResult::ContainsSpaces)
                            << QStringLiteral("Содержит пробелы");
    QTest::newRow("range") << QStringLiteral("abcdef") << 2 << 4
                           << int(ValidationResult::InvalidLength)
                           << QStringLiteral("Неверная длина: не меньше 2 и не больше 4");
    QTest::newRow("min") << QStringLiteral("a") << 2 << -1 << int(ValidationResult::InvalidLength)
                         << QStringLiteral("Длина не меньше 2");
    QTest::newRow("max") << QStringLiteral("abcdef") << -1 << 4
                         << int(ValidationResult::InvalidLength)
                         << QStringLiteral("Длина не больше 4");
}

void TestRussianInterface::validatorMessage()
{
    QFETCH(QString, text);
    QFETCH(int, minLength);
    QFETCH(int, maxLength);
    QFETCH(int, result);
    QFETCH(QString, message);

    StandardValidator validator(true, nullptr);
    validator.setRussianEnabled(false);
    validator.setWhiteSpaceEnabled(false);
    validator.setRange(minLength, maxLength);
    QString actual;
    QCOMPARE(validator.validate(text.isNull() ? QVariant() : QVariant(text), actual), result);
    QCOMPARE(actual, message);
}

void TestRussianInterface::paginator()
{
    PaginatorWidget paginator(9, { 25, 50 });
    paginator.setCurrentPerPage(25);
    paginator.setCount(80);
    paginator.setCurrentPage(0);
    paginator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&paginator));

    auto *perPage = paginator.findChild<QLabel *>(QStringLiteral("labelPerPage"));
    QVERIFY(perPage);
    QCOMPARE(perPage->text(), QStringLiteral("На страницу:"));
    auto *prev = paginator.findChild<QPushButton *>(QStringLiteral("pushButtonPrev"));
    auto *next = paginator.findChild<QPushButton *>(QStringLiteral("pushButtonNext"));
    QVERIFY(prev && next);
    QCOMPARE(prev->text(), QStringLiteral("<< Назад"));
    QCOMPARE(next->text(), QStringLiteral("Вперёд >>"));
    // A designer placeholder keeps its English source.
    QCOMPARE(paginator.windowTitle(), QStringLiteral("Frame"));
    QVERIFY2(WidgetTexts::clipped(&paginator).isEmpty(),
        qPrintable(WidgetTexts::clipped(&paginator).join(" | ")));
}

void TestRussianInterface::messageDialogButton()
{
    QString buttonText;
    FrameDriver::later([&buttonText] {
        auto *dialog = FrameDriver::visibleTopLevel<NewDialogWidget>();
        if (!dialog)
            return;
        buttonText = dialog->buttonText();
        emit dialog->buttonClicked();
    });
    FrameDriver::Watchdog watchdog;
    NewDialogWidget::info(QStringLiteral("Title"), QStringLiteral("Text"), false);
    QVERIFY(!watchdog.fired());
    QCOMPARE(buttonText, QStringLiteral("\u041e\u041a"));
}

void TestRussianInterface::signInWindow()
{
    NewLoginWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.headerWidget()->title(), QStringLiteral("Вход"));
    QCOMPARE(window.buttonText(), QStringLiteral("Войти"));
    window.setVerificationType(1);
    WidgetTexts::settleLayouts();
    QVERIFY2(WidgetTexts::englishLeft(&window).isEmpty(),
        qPrintable(WidgetTexts::englishLeft(&window).join(" | ")));
    QVERIFY2(WidgetTexts::clipped(&window).isEmpty(),
        qPrintable(WidgetTexts::clipped(&window).join(" | ")));
    QVERIFY(window.grab().save(QStringLiteral(STALLWICK_SCREENSHOTS "/") + "ru_signin.png"));
}

void TestRussianInterface::settingsWindow()
{
    SettingsWindow window;
    window.setLanguages({ QStringLiteral("en"), QStringLiteral("ru") }, QStringLiteral("ru"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WidgetTexts::settleLayouts();
    QCOMPARE(window.headerWidget()->title(), QStringLiteral("Настройки"));
    QCOMPARE(window.buttonText(), QStringLiteral("Сохранить"));
    QVERIFY2(WidgetTexts::englishLeft(&window).isEmpty(),
        qPrintable(WidgetTexts::englishLeft(&window).join(" | ")));
    QVERIFY2(WidgetTexts::clipped(&window).isEmpty(),
        qPrintable(WidgetTexts::clipped(&window).join(" | ")));
    QVERIFY(window.grab().save(QStringLiteral(STALLWICK_SCREENSHOTS "/") + "ru_settings.png"));
}

void TestRussianInterface::userConfigKeepsEnglishNames()
{
    QVERIFY(home.emptyHome());
    StagePoint point(
        105, QStringLiteral("Кафе"), true, {}, PointSerialType::Unset, PointType::Cashin);
    StageUser user(
        &point, QStringLiteral("op7"), QStringLiteral("Анна"), true, SignatureType::RsaSha512);
    const QString path = DataFolder().keysFolderPath() + QStringLiteral("/p105/uop7/settings.ini");
    QVERIFY(writeUserConfig(
        &user, QStringLiteral("a.public.key"), QStringLiteral("a.private.key"), path));

    QSettings config(path, QSettings::IniFormat);
    QCOMPARE(config.value(QStringLiteral("point/type")).toString(), QStringLiteral("Cashin"));
    QCOMPARE(
        config.value(QStringLiteral("user/authType")).toString(), QStringLiteral("rsa_sha512"));
}

QTEST_MAIN(TestRussianInterface)
#include "testrussianinterface.moc"
