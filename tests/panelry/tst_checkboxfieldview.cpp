/*
 * Tests the checkbox field view, whose value is true when checked and null when unchecked. Setting
 * a value from code emits changed only. A mouse click emits both changed and edited. Return or
 * Enter emit returnPressed and editingFinished, and losing focus emits editingFinished again. The
 * inner QCheckBox acts as the focus proxy, so clicks and keys are sent to it directly.
 */
#include "panelry/checkboxfieldview.h"
#include "panelry/checkboxmaketfieldview.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

class TestCheckBoxFieldView : public QObject
{
    Q_OBJECT

private slots:
    void setValueFromCode_data();
    void setValueFromCode();
    void clickIsAnEdit();
    void keysAndFocus_data();
    void keysAndFocus();
};

void TestCheckBoxFieldView::setValueFromCode_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<int>("changes");
    // The field starts unchecked, so only inputs that check it emit changed. The text "true" is
    // accepted as checked.
    QTest::newRow("true") << QVariant(true) << QVariant(true) << 1;
    // False maps to unchecked, and the value then reads as null, not as false.
    QTest::newRow("false stays unchecked") << QVariant(false) << QVariant() << 0;
    QTest::newRow("null stays unchecked") << QVariant() << QVariant() << 0;
    QTest::newRow("text true") << QVariant("true") << QVariant(true) << 1;
}

void TestCheckBoxFieldView::setValueFromCode()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QFETCH(int, changes);
    // This case builds the field around an explicitly given maket view, while the other cases use
    // the default constructor.
    CheckBoxFieldView field(new CheckBoxMaketFieldView(nullptr));
    QVERIFY(field.isEmpty());
    QVERIFY(field.value().isNull());
    QSignalSpy changed(&field, &AbstractFieldView::changed);
    QSignalSpy edited(&field, &AbstractFieldView::edited);

    field.setValue(value);

    QCOMPARE(field.value(), expected);
    QCOMPARE(field.isEmpty(), expected.isNull());
    QCOMPARE(changed.count(), changes);
    if (changes)
        QCOMPARE(changed.first().first(), expected);
    QCOMPARE(edited.count(), 0);

    // Unchecking again emits a second changed only when the row had checked the box. For example,
    // the "true" row ends with 2 changes and the "null" row with 0.
    field.setValue(false);
    QVERIFY(field.value().isNull());
    QCOMPARE(changed.count(), 2 * changes);
    QCOMPARE(edited.count(), 0);
}

void TestCheckBoxFieldView::clickIsAnEdit()
{
    CheckBoxFieldView field;
    field.show();
    auto *box = field.findChild<QCheckBox *>();
    // The box's parent carries the object name CheckBoxFieldView.
    QCOMPARE(box->parentWidget()->objectName(), QString("CheckBoxFieldView"));
    QCOMPARE(field.focusProxy(), box);
    QSignalSpy changed(&field, &AbstractFieldView::changed);
    QSignalSpy edited(&field, &AbstractFieldView::edited);

    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first(), QVariant(true));
    // The second click unchecks the box, so the last edited signal carries null instead of false.
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(edited.count(), 2);
    QVERIFY(edited.last().first().isNull());
}

void TestCheckBoxFieldView::keysAndFocus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("returns");
    QTest::newRow("return") << int(Qt::Key_Return) << 1;
    QTest::newRow("enter") << int(Qt::Key_Enter) << 1;
    QTest::newRow("other key") << int(Qt::Key_A) << 0;
}

void TestCheckBoxFieldView::keysAndFocus()
{
    QFETCH(int, key);
    QFETCH(int, returns);
    QWidget window;
    auto *field = new CheckBoxFieldView;
    field->setParent(&window);
    // A second focusable widget gives the test somewhere to move focus to.
    auto *other = new QCheckBox(&window);
    other->move(0, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QSignalSpy returnPressed(field, &AbstractFieldView::returnPressed);
    QSignalSpy finished(field, &AbstractFieldView::editingFinished);

    // Keys go to the focus proxy, the inner box, which is where the field picks up Return and
    // Enter.
    QTest::keyClick(field->focusProxy(), Qt::Key(key));
    QCOMPARE(returnPressed.count(), returns);
    QCOMPARE(finished.count(), returns);

    // Losing focus adds one editingFinished, so the "other key" row ends at 1 and the Return rows
    // end at 2.
    other->setFocus();
    QCOMPARE(finished.count(), returns + 1);
}

QTEST_MAIN(TestCheckBoxFieldView)
#include "tst_checkboxfieldview.moc"
