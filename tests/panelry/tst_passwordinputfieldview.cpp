/*
 * Checks the password field's eye button and its generate button. The eye button switches the line
 * edit between Password and Normal echo mode, together with its tooltip and icon. The generate
 * button only emits generatePasswordClicked. Icons are told apart by colour: initTestCase writes
 * single-colour theme images into a temporary directory and installs that directory as the theme
 * before any field is created.
 */
#include "panelry/passwordinputfieldview.h"
#include "testicontheme.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestPasswordInputFieldView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showHideToggle_data();
    void showHideToggle();
    void generateButtonOnlySignals();
    void generateButtonCanBeHidden();

private:
    QTemporaryDir themeRoot_;
    QColor showColour_;
    QColor hideColour_;
};

// Keeps the colours returned for the show and hide images so tests can tell which icon the eye
// button holds. All images are written before useTestTheme is called.
void TestPasswordInputFieldView::initTestCase()
{
    QVERIFY(themeRoot_.isValid());
    showColour_ = writeThemeImage(themeRoot_.path(), "show-normal-on.png", Qt::red);
    hideColour_ = writeThemeImage(themeRoot_.path(), "hide-normal-on.png", Qt::blue);
    writeThemeImage(themeRoot_.path(), "random-normal-on.png", Qt::green);
    useTestTheme(themeRoot_.path());
}

// The result depends only on click parity. Even counts leave the text masked with the Show tooltip
// and icon; odd counts reveal it with Hide.
void TestPasswordInputFieldView::showHideToggle_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("echoMode");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("showIcon");

    QTest::newRow("new field hides") << 0 << int(QLineEdit::Password) << "Show" << true;
    QTest::newRow("one click reveals") << 1 << int(QLineEdit::Normal) << "Hide" << false;
    QTest::newRow("two clicks hide again") << 2 << int(QLineEdit::Password) << "Show" << true;
}

void TestPasswordInputFieldView::showHideToggle()
{
    QFETCH(int, clicks);
    QFETCH(int, echoMode);
    QFETCH(QString, toolTip);
    QFETCH(bool, showIcon);

    PasswordInputFieldView field;
    field.show();
    auto *eye = field.findChild<QToolButton *>("ButtonPassview");
    QVERIFY(eye);
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(eye, Qt::LeftButton);

    QCOMPARE(int(field.findChild<QLineEdit *>("input")->echoMode()), echoMode);
    QCOMPARE(eye->toolTip(), toolTip);
    QCOMPARE(iconColour(eye->icon()), showIcon ? showColour_ : hideColour_);
    // NoFocus means a click on the eye button does not move keyboard focus to that button.
    QCOMPARE(eye->focusPolicy(), Qt::NoFocus);
}

// Clicking generate must leave the value as it was set and emit no changed signal; the field
// itself does not alter the value.
void TestPasswordInputFieldView::generateButtonOnlySignals()
{
    PasswordInputFieldView field;
    field.setValue("secret");
    field.show();
    QSignalSpy generate(&field, &PasswordInputFieldView::generatePasswordClicked);
    QSignalSpy changed(&field, &AbstractFieldView::changed);
    auto *generator = field.findChild<QToolButton *>("ButtonsPassgen");
    QVERIFY(generator);
    QCOMPARE(generator->toolTip(), QString("Generate"));
    QVERIFY(!generator->icon().isNull());

    QTest::mouseClick(generator, Qt::LeftButton);
    QCOMPARE(generate.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(field.value(), QVariant("secret"));
}

// isVisible is only true for shown widgets, so the field is shown before the checks. The button
// frame is expected inside the LineEditInputFieldView child, and hiding the generate button leaves
// the eye button visible.
void TestPasswordInputFieldView::generateButtonCanBeHidden()
{
    PasswordInputFieldView field;
    field.setVisibleButtonGeneratePassword(false);
    field.show();
    auto *buttons = field.findChild<QFrame *>("PasswordFieldViewButtons");
    QVERIFY(buttons);
    QCOMPARE(buttons->parentWidget()->objectName(), QString("LineEditInputFieldView"));
    QVERIFY(!field.findChild<QToolButton *>("ButtonsPassgen")->isVisible());
    QVERIFY(field.findChild<QToolButton *>("ButtonPassview")->isVisible());
}

QTEST_MAIN(TestPasswordInputFieldView)
#include "tst_passwordinputfieldview.moc"
