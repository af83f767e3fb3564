/*
 * Qt Test suite that checks the group button field views, in their radio and push variants,
 * through their public API and the widgets they build. The grid helper builds a shown field whose
 * entries have keys "key0", "key1" and so on, with captions "Entry 0", "Entry 1" and so on. The
 * buttons helper reads the buttons back out of the grid layout inside the frame named
 * "GroupButtonVariantFieldView", so checks can refer to buttons by position. Data-driven tests
 * cover arrow-key navigation and Enter, and other tests cover setting values from code, clearing
 * and re-adding, mouse clicks and which button takes Tab. Signal spies tell changed, which fires
 * on any value change, apart from edited, which the tests expect only for user actions.
 */
#include "panelry/grouppushbuttonvariantfieldview.h"
#include "panelry/groupradiobuttonvariantfieldview.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

class TestGroupButtonVariantFieldView : public QObject
{
    Q_OBJECT

private slots:
    void arrowKeys_data();
    void arrowKeys();
    void enterChecksAndReports_data();
    void enterChecksAndReports();
    void setValueFromCode_data();
    void setValueFromCode();
    void clearValuesThenAdd();
    void clickIsAnEdit();
    void onlyTheCheckedButtonTakesTab();

private:
    // Builds a radio or push grid with the given column and entry counts and shows it, so that
    // focus and key events can reach the buttons; the caller owns the returned field.
    static std::unique_ptr<GroupButtonVariantFieldView> grid(bool radio, int columns, int entries);
    // Lists the buttons in grid layout order, which the tests treat as the order the keys were
    // added; it expects the named frame and its grid layout to exist.
    static QList<QAbstractButton *> buttons(GroupButtonVariantFieldView *field);
    static int checkedIndex(GroupButtonVariantFieldView *field);
};

std::unique_ptr<GroupButtonVariantFieldView> TestGroupButtonVariantFieldView::grid(
    bool radio, int columns, int entries)
{
    std::unique_ptr<GroupButtonVariantFieldView> field;
    if (radio)
        field = std::make_unique<GroupRadioButtonVariantFieldView>(columns);
    else
        field = std::make_unique<GroupPushButtonVariantFieldView>(columns);
    // Entry i gets key "key<i>" and caption "Entry <i>", so index, key and caption line up: index
    // 4 is "key4" with caption "Entry 4".
    for (int i = 0; i < entries; ++i)
        field->addValue(QStringLiteral("key%1").arg(i), QStringLiteral("Entry %1").arg(i));
    field->show();
    return field;
}

QList<QAbstractButton *> TestGroupButtonVariantFieldView::buttons(
    GroupButtonVariantFieldView *field)
{
    QList<QAbstractButton *> found;
    auto *frame = field->findChild<QFrame *>("GroupButtonVariantFieldView");
    auto *layout = qobject_cast<QGridLayout *>(frame->layout());
    for (int i = 0; i < layout->count(); ++i)
        found.append(qobject_cast<QAbstractButton *>(layout->itemAt(i)->widget()));
    return found;
}

// Returns the layout index of the first checked button, or -1 when no button is checked.
int TestGroupButtonVariantFieldView::checkedIndex(GroupButtonVariantFieldView *field)
{
    const QList<QAbstractButton *> all = buttons(field);
    for (int i = 0; i < all.count(); ++i) {
        if (all.at(i)->isChecked())
            return i;
    }
    return -1;
}

// Each row gives the variant (true for radio), the column count, the entry count, the index
// checked before the key press, the key pressed and the index expected to be checked afterwards.
// Left and Right wrap within a row and Up and Down wrap within a column; with 5 entries in 3
// columns, the second row holds only indexes 3 and 4.
void TestGroupButtonVariantFieldView::arrowKeys_data()
{
    QTest::addColumn<bool>("radio");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");

    QTest::newRow("2 of 3: right from first") << true << 3 << 2 << 0 << int(Qt::Key_Right) << 1;
    QTest::newRow("2 of 3: right wraps") << true << 3 << 2 << 1 << int(Qt::Key_Right) << 0;
    QTest::newRow("2 of 3: left wraps") << true << 3 << 2 << 0 << int(Qt::Key_Left) << 1;
    QTest::newRow("2 of 3: left") << true << 3 << 2 << 1 << int(Qt::Key_Left) << 0;
    QTest::newRow("2 of 3: down stays") << true << 3 << 2 << 1 << int(Qt::Key_Down) << 1;
    QTest::newRow("2 of 3: up stays") << true << 3 << 2 << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("3 of 3: right") << true << 3 << 3 << 1 << int(Qt::Key_Right) << 2;
    QTest::newRow("3 of 3: right wraps") << true << 3 << 3 << 2 << int(Qt::Key_Right) << 0;
    QTest::newRow("3 of 3: left wraps") << true << 3 << 3 << 0 << int(Qt::Key_Left) << 2;
    // Down from index 1 in a 3-column grid moves one row, to 1 + 3 = 4; from 4 it wraps back to
    // row 0, column 1.
    QTest::newRow("5 of 3: down") << true << 3 << 5 << 1 << int(Qt::Key_Down) << 4;
    QTest::newRow("5 of 3: down wraps") << true << 3 << 5 << 4 << int(Qt::Key_Down) << 1;
    // Index 2 is in column 2, and the cell below it would be index 5, which does not exist, so the
    // check does not move.
    QTest::newRow("5 of 3: down, empty cell below")
        << true << 3 << 5 << 2 << int(Qt::Key_Down) << 2;
    QTest::newRow("5 of 3: up wraps to a filled row")
        << true << 3 << 5 << 2 << int(Qt::Key_Up) << 2;
    // Up from index 0 wraps to the last row that has an entry in column 0, which is index 3.
    QTest::newRow("5 of 3: up wraps") << true << 3 << 5 << 0 << int(Qt::Key_Up) << 3;
    // Row 1 holds only indexes 3 and 4, so Left from 3 wraps to 4 rather than to a missing index
    // 5.
    QTest::newRow("5 of 3: left wraps in short row")
        << true << 3 << 5 << 3 << int(Qt::Key_Left) << 4;
    QTest::newRow("5 of 3: right wraps in short row")
        << true << 3 << 5 << 4 << int(Qt::Key_Right) << 3;
    QTest::newRow("push: right") << false << 3 << 3 << 0 << int(Qt::Key_Right) << 1;
    QTest::newRow("push: down stays") << false << 3 << 3 << 0 << int(Qt::Key_Down) << 0;
    // With 2 columns and 4 entries, index 2 starts row 1, so Left wraps to the other cell in that
    // row, index 3.
    QTest::newRow("push: left wraps") << false << 2 << 4 << 2 << int(Qt::Key_Left) << 3;
    // A key that is not an arrow leaves both the check and the focus where they were.
    QTest::newRow("other key stays") << true << 3 << 3 << 1 << int(Qt::Key_A) << 1;
}

void TestGroupButtonVariantFieldView::arrowKeys()
{
    QFETCH(bool, radio);
    QFETCH(int, columns);
    QFETCH(int, entries);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    auto field = grid(radio, columns, entries);
    // Key clicks only reach the buttons once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(field.get()));
    field->setValue(QStringLiteral("key%1").arg(start));
    // Setting the value from code is expected to move focus to the checked button, which is why
    // the key below is sent to the focus widget.
    QCOMPARE(QApplication::focusWidget(), buttons(field.get()).at(start));
    // The spy is created after setValue so that it counts only the key press.
    QSignalSpy edited(field.get(), &AbstractFieldView::edited);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QCOMPARE(checkedIndex(field.get()), expected);
    QCOMPARE(QApplication::focusWidget(), buttons(field.get()).at(expected));
    // A move counts as a user edit and emits edited once with the new key; a key that moves
    // nothing emits no edited.
    QCOMPARE(edited.count(), expected == start ? 0 : 1);
    if (expected != start)
        QCOMPARE(edited.first().first(), QVariant(QStringLiteral("key%1").arg(expected)));
}

// The rows compare Enter on a field with nothing checked against Enter on a field whose first
// button is already checked.
void TestGroupButtonVariantFieldView::enterChecksAndReports_data()
{
    QTest::addColumn<bool>("checkedBefore");
    QTest::addColumn<int>("edits");
    QTest::newRow("unchecked button") << false << 1;
    QTest::newRow("checked button") << true << 0;
}

void TestGroupButtonVariantFieldView::enterChecksAndReports()
{
    QFETCH(bool, checkedBefore);
    QFETCH(int, edits);
    auto field = grid(true, 3, 2);
    QVERIFY(QTest::qWaitForWindowActive(field.get()));
    if (checkedBefore)
        field->setValue("key0");
    // The field reports empty only while nothing is checked.
    QVERIFY(field->isEmpty() != checkedBefore);
    QSignalSpy edited(field.get(), &AbstractFieldView::edited);
    QSignalSpy returnPressed(field.get(), &AbstractFieldView::returnPressed);
    QSignalSpy finished(field.get(), &AbstractFieldView::editingFinished);

    // With nothing checked, focus rests on the first button, so Enter checks "key0" and counts as
    // an edit. On a button that is already checked, Enter only reports returnPressed and
    // editingFinished.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);

    QCOMPARE(field->value(), QVariant("key0"));
    QCOMPARE(field->currentText(), QString("Entry 0"));
    QCOMPARE(edited.count(), edits);
    QCOMPARE(returnPressed.count(), 1);
    QCOMPARE(finished.count(), 1);
}

// Each row gives a key set before the spies are created, the value then set from code, the value
// expected afterwards and the number of changed signals expected.
void TestGroupButtonVariantFieldView::setValueFromCode_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<int>("changes");

    QTest::newRow("known key") << "" << QVariant("key1") << QVariant("key1") << 1;
    QTest::newRow("same key again") << "key1" << QVariant("key1") << QVariant("key1") << 0;
    // A key that matches no entry unchecks every button, which leaves a null value and counts as a
    // change.
    QTest::newRow("unknown key clears") << "key1" << QVariant("zzz") << QVariant() << 1;
    QTest::newRow("null clears") << "key0" << QVariant() << QVariant() << 1;
    // Nothing was checked, so an unknown key leaves the field as it was and emits nothing.
    QTest::newRow("unknown key on empty grid") << "" << QVariant("zzz") << QVariant() << 0;
}

void TestGroupButtonVariantFieldView::setValueFromCode()
{
    QFETCH(QString, before);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QFETCH(int, changes);
    auto field = grid(true, 3, 3);
    if (!before.isEmpty())
        field->setValue(before);
    QSignalSpy changed(field.get(), &AbstractFieldView::changed);
    QSignalSpy edited(field.get(), &AbstractFieldView::edited);

    field->setValue(value);

    QCOMPARE(field->value(), expected);
    QCOMPARE(field->isEmpty(), expected.isNull());
    // An empty field reports a null caption, not merely an empty one.
    QCOMPARE(field->currentText().isNull(), expected.isNull());
    QCOMPARE(changed.count(), changes);
    if (changes)
        QCOMPARE(changed.first().first(), expected);
    // Values set from code must never emit edited.
    QCOMPARE(edited.count(), 0);
}

// Checks that clearValues empties the field, emits one changed with a null value and removes the
// old buttons. It then checks that later entries start again at grid cell (0, 0) and button group
// id 0.
void TestGroupButtonVariantFieldView::clearValuesThenAdd()
{
    auto field = grid(true, 3, 5);
    field->setValue("key4");
    QSignalSpy changed(field.get(), &AbstractFieldView::changed);

    field->clearValues();
    QCOMPARE(changed.count(), 1);
    QVERIFY(changed.first().first().isNull());
    QVERIFY(field->isEmpty());
    // The buttons are removed by deferred deletion, so the posted delete events are run before the
    // children are counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(field->findChildren<QRadioButton *>().count(), 0);

    field->addValue("a", "A");
    field->addValue("b", "B");
    auto *layout = qobject_cast<QGridLayout *>(
        field->findChild<QFrame *>("GroupButtonVariantFieldView")->layout());
    const QList<QAbstractButton *> added = buttons(field.get());
    QCOMPARE(added.count(), 2);
    // New entries fill row 0 from left to right, so "a" goes to column 0 and "b" to column 1.
    QCOMPARE(layout->itemAtPosition(0, 0)->widget(), added.at(0));
    QCOMPARE(layout->itemAtPosition(0, 1)->widget(), added.at(1));
    QCOMPARE(added.at(0)->group()->id(added.at(0)), 0);
    QCOMPARE(added.at(1)->group()->id(added.at(1)), 1);
    field->setValue("b");
    QVERIFY(added.at(1)->isChecked());
    QCOMPARE(field->value(), QVariant("b"));
}

// A mouse click on a push button counts as a user edit: it emits one changed and one edited
// carrying the clicked key, and the focus proxy moves to the clicked button.
void TestGroupButtonVariantFieldView::clickIsAnEdit()
{
    auto field = grid(false, 2, 2);
    QSignalSpy changed(field.get(), &AbstractFieldView::changed);
    QSignalSpy edited(field.get(), &AbstractFieldView::edited);
    QAbstractButton *second = buttons(field.get()).at(1);
    QVERIFY(qobject_cast<QPushButton *>(second));
    QCOMPARE(second->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(second, Qt::LeftButton);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first(), QVariant("key1"));
    QCOMPARE(field->focusProxy(), second);
}

// Only one button at a time accepts keyboard focus: the first button while nothing is checked,
// then the checked button. The arrow keys move between the buttons inside the group.
void TestGroupButtonVariantFieldView::onlyTheCheckedButtonTakesTab()
{
    auto field = grid(true, 3, 3);
    const QList<QAbstractButton *> all = buttons(field.get());
    // WheelFocus includes Tab focus, while NoFocus keeps the other buttons out of the Tab chain.
    QCOMPARE(all.at(0)->focusPolicy(), Qt::WheelFocus);
    QCOMPARE(all.at(1)->focusPolicy(), Qt::NoFocus);
    field->setValue("key2");
    QCOMPARE(all.at(0)->focusPolicy(), Qt::NoFocus);
    QCOMPARE(all.at(2)->focusPolicy(), Qt::WheelFocus);
    QCOMPARE(field->focusProxy(), all.at(2));
}

QTEST_MAIN(TestGroupButtonVariantFieldView)
#include "tst_groupbuttonvariantfieldview.moc"
