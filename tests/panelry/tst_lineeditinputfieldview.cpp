/*
 * Qt Test suite for LineEditInputFieldView, a field whose value lives in a QLineEdit named
 * "input". It checks how values set from code are converted and trimmed, and that typing emits
 * both changed and edited while code emits only changed. It also checks where the editor sits and
 * that it is the focus proxy, that settings such as read-only and mask read back as set, and that
 * a StandardMaketFieldView frame passed in by the caller becomes a child of the field.
 */
#include "panelry/lineeditinputfieldview.h"
#include "panelry/standardmaketfieldview.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestLineEditInputFieldView : public QObject
{
    Q_OBJECT

private slots:
    void valueFromCode_data();
    void valueFromCode();
    void typingEmitsChangedAndEdited();
    void editorIsNamedAndFocusProxy();
    void readOnlyAndMask();
    void ownCaptionFrame();
};

// Each row gives the trim setting, the value set, the editor text expected, the stored value
// expected and whether the field should report empty.
void TestLineEditInputFieldView::valueFromCode_data()
{
    QTest::addColumn<bool>("trimmed");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("empty");

    QTest::newRow("text") << true << QVariant("abc") << "abc" << QVariant("abc") << false;
    QTest::newRow("trimmed") << true << QVariant(" \tab c\n") << "ab c" << QVariant("ab c")
                             << false;
    QTest::newRow("untrimmed kept")
        << false << QVariant("  a ") << "  a " << QVariant("  a ") << false;
    // Blank input that trims to nothing becomes a null value, and the field reports empty.
    QTest::newRow("blank trimmed") << true << QVariant("   ") << "" << QVariant() << true;
    QTest::newRow("blank untrimmed")
        << false << QVariant("   ") << "   " << QVariant("   ") << false;
    QTest::newRow("null") << true << QVariant() << "" << QVariant() << true;
    // Values that are not strings are stored as their text, so 42 reads back as the string "42".
    QTest::newRow("number") << true << QVariant(42) << "42" << QVariant("42") << false;
}

void TestLineEditInputFieldView::valueFromCode()
{
    QFETCH(bool, trimmed);
    QFETCH(QVariant, input);
    QFETCH(QString, shown);
    QFETCH(QVariant, expected);
    QFETCH(bool, empty);

    LineEditInputFieldView field;
    // Starting from "old" makes every row a real change, so each row emits changed exactly once.
    field.setValue("old");
    field.setTrimmed(trimmed);
    QSignalSpy changed(&field, &AbstractFieldView::changed);
    QSignalSpy edited(&field, &AbstractFieldView::edited);

    field.setValue(input);

    auto *edit = field.findChild<QLineEdit *>("input");
    QCOMPARE(edit->text(), shown);
    QCOMPARE(field.value(), expected);
    QCOMPARE(field.value().isNull(), !expected.isValid());
    QCOMPARE(field.isEmpty(), empty);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first(), expected);
    QCOMPARE(edited.count(), 0);
}

void TestLineEditInputFieldView::typingEmitsChangedAndEdited()
{
    LineEditInputFieldView field;
    field.show();
    field.setFocus();
    QSignalSpy changed(&field, &AbstractFieldView::changed);
    QSignalSpy edited(&field, &AbstractFieldView::edited);
    QSignalSpy returnPressed(&field, &AbstractFieldView::returnPressed);

    // A single space trims to nothing, so the reported value is null; the field still reports not
    // empty, because the editor holds text.
    QTest::keyClick(field.focusProxy(), Qt::Key_Space);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(changed.last().first(), QVariant());
    QCOMPARE(edited.last().first(), QVariant());
    QVERIFY(!field.isEmpty());

    // Each of the three characters emits once, for 4 signals of each kind in total; the trailing
    // space is trimmed, so the last value is "ab".
    QTest::keyClicks(field.focusProxy(), "ab ");
    QCOMPARE(changed.count(), 4);
    QCOMPARE(edited.count(), 4);
    QCOMPARE(changed.last().first(), QVariant("ab"));
    QCOMPARE(edited.last().first(), QVariant("ab"));

    QTest::keyClick(field.focusProxy(), Qt::Key_Return);
    QCOMPARE(returnPressed.count(), 1);
}

void TestLineEditInputFieldView::editorIsNamedAndFocusProxy()
{
    LineEditInputFieldView field;
    auto *edit = field.findChild<QLineEdit *>("input");
    QVERIFY(edit);
    QCOMPARE(field.focusProxy(), edit);
    QCOMPARE(edit->parentWidget()->objectName(), QString("LineEditInputFieldView"));
    // The default caption frame is a StandardMaketFieldView that contains the editor.
    QVERIFY(qobject_cast<StandardMaketFieldView *>(field.maket()));
    QVERIFY(field.maket()->isAncestorOf(edit));
}

void TestLineEditInputFieldView::readOnlyAndMask()
{
    LineEditInputFieldView field;
    field.setReadOnly(true);
    QVERIFY(field.readOnly());
    field.setMask("9999999999;.");
    QCOMPARE(field.mask(), QString("9999999999;."));
    field.setPlaceholder("Login");
    QCOMPARE(field.placeholder(), QString("Login"));
}

void TestLineEditInputFieldView::ownCaptionFrame()
{
    // The frame is created without a parent and the field takes it as a child, so under Qt
    // parenting the field also deletes it.
    auto *maket = new StandardMaketFieldView(nullptr);
    LineEditInputFieldView field(maket);
    QCOMPARE(field.maket(), maket);
    QCOMPARE(maket->parentWidget(), &field);
}

QTEST_MAIN(TestLineEditInputFieldView)
#include "tst_lineeditinputfieldview.moc"
