/*
 * Runs one set of checks on both the number field DoubleSpinBoxInputFieldView and the date field
 * DateEditInputFieldView, through a factory stored in each data row. Every test slot's _data
 * forwards to fieldKinds_data, so each slot runs once per kind. The checks cover the contract
 * shared through AbnstarctInputFieldView: setValue emits changed but not edited, keys emit edited
 * and returnPressed, and a wheel turn is not taken. They also check the editor's name, its
 * buttons, its parent and its read-only flag.
 */
#include "panelry/dateeditinputfieldview.h"
#include "panelry/doublespinboxinputfieldview.h"
#include "testevents.h"

#include <QAbstractSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

using FieldFactory = std::function<AbnstarctInputFieldView *()>;
// Registers the factory type so that addColumn and QFETCH can carry it in a data row.
Q_DECLARE_METATYPE(FieldFactory)

// The number and the date field share one contract; every test runs on both.
class TestNumberAndDateFieldView : public QObject
{
    Q_OBJECT

private slots:
    void fieldKinds_data();
    void setValueEmitsChangedOnly_data() { fieldKinds_data(); }
    void setValueEmitsChangedOnly();
    void typingEmitsEdited_data() { fieldKinds_data(); }
    void typingEmitsEdited();
    void wheelLeavesTheValue_data() { fieldKinds_data(); }
    void wheelLeavesTheValue();
    void editorSettings_data() { fieldKinds_data(); }
    void editorSettings();
};

// Each row holds a factory for a new field, a value of the field's type, and the object name the
// editor's parent must have.
void TestNumberAndDateFieldView::fieldKinds_data()
{
    QTest::addColumn<FieldFactory>("create");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("frameName");

    QTest::newRow("number") << FieldFactory([] { return new DoubleSpinBoxInputFieldView; })
                            << QVariant(2.5) << "DoubleSpinBoxInputFieldView";
    QTest::newRow("date") << FieldFactory([] { return new DateEditInputFieldView; })
                          << QVariant(QDate(2020, 5, 17)) << "DateEditInputFieldView";
}

void TestNumberAndDateFieldView::setValueEmitsChangedOnly()
{
    QFETCH(FieldFactory, create);
    QFETCH(QVariant, value);
    std::unique_ptr<AbnstarctInputFieldView> field(create());
    // A new field is already not empty before any value is set.
    QVERIFY(!field->isEmpty());
    QSignalSpy changed(field.get(), &AbstractFieldView::changed);
    QSignalSpy edited(field.get(), &AbstractFieldView::edited);

    // A programmatic set must emit changed once, carrying the value, and no edited.
    field->setValue(value);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first(), value);
    QCOMPARE(edited.count(), 0);
    QCOMPARE(field->value(), value);
    QVERIFY(!field->isEmpty());
}

void TestNumberAndDateFieldView::typingEmitsEdited()
{
    QFETCH(FieldFactory, create);
    std::unique_ptr<AbnstarctInputFieldView> field(create());
    field->show();
    field->setFocus();
    // Keys go to the focus proxy, the inner editor, which needs an active window to receive them.
    QVERIFY(QTest::qWaitForWindowActive(field.get()));
    QSignalSpy edited(field.get(), &AbstractFieldView::edited);
    QSignalSpy returnPressed(field.get(), &AbstractFieldView::returnPressed);

    // Up steps the value, which counts as a user edit; edited carries the new value.
    QTest::keyClick(field->focusProxy(), Qt::Key_Up);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first(), field->value());

    QTest::keyClick(field->focusProxy(), Qt::Key_Return);
    QCOMPARE(returnPressed.count(), 1);
}

void TestNumberAndDateFieldView::wheelLeavesTheValue()
{
    QFETCH(FieldFactory, create);
    QFETCH(QVariant, value);
    std::unique_ptr<AbnstarctInputFieldView> field(create());
    field->setValue(value);
    field->show();
    QSignalSpy changed(field.get(), &AbstractFieldView::changed);

    // The wheel sent through wheelTakenBy must be refused and leave the value and the changed
    // count as they were.
    QVERIFY(!wheelTakenBy(field->focusProxy()));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(field->value(), value);
}

void TestNumberAndDateFieldView::editorSettings()
{
    QFETCH(FieldFactory, create);
    QFETCH(QString, frameName);
    std::unique_ptr<AbnstarctInputFieldView> field(create());
    auto *editor = qobject_cast<QAbstractSpinBox *>(field->focusProxy());
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QString("input"));
    // NoButtons means no step arrows are drawn beside the editor.
    QCOMPARE(editor->buttonSymbols(), QAbstractSpinBox::NoButtons);
    QCOMPARE(editor->parentWidget()->objectName(), frameName);
    // setReadOnly on the field must reach the inner editor.
    field->setReadOnly(true);
    QVERIFY(field->readOnly());
    QVERIFY(editor->isReadOnly());
}

QTEST_MAIN(TestNumberAndDateFieldView)
#include "tst_numberanddatefieldview.moc"
