/*
 * Tests the combo-box field view, whose values are keys shown under display texts. fill builds a
 * field in a window, adds one entry per text with keys key0, key1 and so on, and finds the inner
 * CustomComboBox. After fill the first entry is current. The cases cover setting a value from
 * code, where keys must match exactly and anything else clears the field, clearing all values,
 * opening and closing the list, and choosing with the mouse versus pressing Return. The maket's
 * "border" property is true only while the list is open.
 */
#include "panelry/comboboxvariantfieldview.h"
#include "panelry/customcombobox.h"
#include "panelry/standardmaketfieldview.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

class TestComboBoxVariantFieldView : public QObject
{
    Q_OBJECT

private slots:
    void setValueFromCode_data();
    void setValueFromCode();
    void clearValuesEmptiesTheField();
    void emptyListDoesNotOpen();
    void listClosing_data();
    void listClosing();
    void choosingWithTheMouse();
    void returnDoesNotReselect();

private:
    // field and combo are non-owning pointers. The window owns the field through parenting, so
    // destroying a Form tears everything down.
    struct Form
    {
        QWidget window;
        ComboBoxVariantFieldView *field = nullptr;
        CustomComboBox *combo = nullptr;
    };
    static void fill(Form &form, const QStringList &texts);
};

void TestComboBoxVariantFieldView::fill(Form &form, const QStringList &texts)
{
    form.field = new ComboBoxVariantFieldView;
    form.field->setParent(&form.window);
    form.field->maket()->setCaption("Reader");
    for (int i = 0; i < texts.count(); ++i)
        form.field->addValue(QStringLiteral("key%1").arg(i), texts.at(i));
    form.field->setGeometry(20, 20, 300, 70);
    form.window.resize(400, 300);
    form.window.show();
    form.combo = form.field->findChild<CustomComboBox *>();
}

void TestComboBoxVariantFieldView::setValueFromCode_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("text");

    QTest::newRow("known key") << QVariant("key2") << QVariant("key2") << "Third";
    // Keys that are unknown, differ only in case, or are null all leave no current entry: the
    // value is null and the text empty.
    QTest::newRow("unknown key") << QVariant("nope") << QVariant() << "";
    QTest::newRow("key differs in case") << QVariant("KEY2") << QVariant() << "";
    QTest::newRow("null") << QVariant() << QVariant() << "";
}

void TestComboBoxVariantFieldView::setValueFromCode()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QFETCH(QString, text);
    Form form;
    fill(form, { "First", "Second", "Third" });
    QCOMPARE(form.field->value(), QVariant("key0"));
    QSignalSpy changed(form.field, &AbstractFieldView::changed);
    QSignalSpy edited(form.field, &AbstractFieldView::edited);

    form.field->setValue(value);

    QCOMPARE(form.field->value(), expected);
    QCOMPARE(form.field->isEmpty(), expected.isNull());
    QCOMPARE(form.field->currentText(), text);
    // Every row emits exactly one changed, including the rows that clear the field. Setting from
    // code never emits edited.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first(), expected);
    // Nullness is checked on its own, so a value that merely compares equal to the expected one
    // still fails if its nullness differs.
    QCOMPARE(changed.first().first().isNull(), expected.isNull());
    QCOMPARE(edited.count(), 0);
}

void TestComboBoxVariantFieldView::clearValuesEmptiesTheField()
{
    Form form;
    fill(form, { "First", "Second" });
    QSignalSpy changed(form.field, &AbstractFieldView::changed);
    // Clearing emits one changed carrying null. A value added afterwards becomes current at once.
    form.field->clearValues();
    QVERIFY(form.field->isEmpty());
    QCOMPARE(changed.count(), 1);
    QVERIFY(changed.first().first().isNull());
    form.field->addValue("k", "Only");
    QCOMPARE(form.field->value(), QVariant("k"));
}

void TestComboBoxVariantFieldView::emptyListDoesNotOpen()
{
    Form form;
    fill(form, {});
    // With no entries, showPopup opens nothing and the maket keeps no border.
    form.combo->showPopup();
    QVERIFY(!form.combo->popupIsOpen());
    QVERIFY(!form.combo->view()->isVisible());
    QCOMPARE(form.field->maket()->property("border"), QVariant(false));
}

void TestComboBoxVariantFieldView::listClosing_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("escape") << true;
    QTest::newRow("click outside") << false;
}

void TestComboBoxVariantFieldView::listClosing()
{
    QFETCH(bool, byEscape);
    Form form;
    fill(form, { "First", "Second", "Third" });
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QSignalSpy shown(form.field, &ComboBoxVariantFieldView::popupShown);
    QSignalSpy hidden(form.field, &ComboBoxVariantFieldView::popupHidden);
    QSignalSpy edited(form.field, &AbstractFieldView::edited);

    form.combo->showPopup();
    QVERIFY(form.combo->popupIsOpen());
    QCOMPARE(shown.count(), 1);
    AbstractMaketFieldView *maket = form.field->maket();
    QCOMPARE(maket->property("border"), QVariant(true));
    // The list is placed at the maket's left edge, starts at the top of its frameContent child,
    // and is exactly as wide as the maket.
    const QRect list = form.combo->popupGeometry();
    QCOMPARE(list.left(), maket->mapToGlobal(QPoint(0, 0)).x());
    QCOMPARE(list.top(), maket->findChild<QFrame *>("frameContent")->mapToGlobal(QPoint()).y());
    QCOMPARE(list.width(), maket->width());

    if (byEscape)
        QTest::keyClick(form.combo->view(), Qt::Key_Escape);
    else
        form.combo->view()->parentWidget()->hide();

    QVERIFY(!form.combo->popupIsOpen());
    QVERIFY(!form.combo->view()->isVisible());
    QCOMPARE(maket->property("border"), QVariant(false));
    QCOMPARE(hidden.count(), 1);
    // Closing without a choice keeps key0 and emits no edit.
    QCOMPARE(edited.count(), 0);
    QCOMPARE(form.field->value(), QVariant("key0"));
}

void TestComboBoxVariantFieldView::choosingWithTheMouse()
{
    Form form;
    fill(form, { "First", "Second", "Third" });
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QSignalSpy changed(form.field, &AbstractFieldView::changed);
    QSignalSpy edited(form.field, &AbstractFieldView::edited);
    form.combo->showPopup();
    QAbstractItemView *view = form.combo->view();
    // Centre of the second row in viewport coordinates, where the click must land.
    const QPoint second = view->visualRect(view->model()->index(1, 0)).center();

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);

    // A mouse choice emits both changed and edited with the new key, closes the list, and drops
    // the border.
    QCOMPARE(form.field->value(), QVariant("key1"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first(), QVariant("key1"));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first(), QVariant("key1"));
    QVERIFY(!form.combo->popupIsOpen());
    QCOMPARE(form.field->maket()->property("border"), QVariant(false));
}

void TestComboBoxVariantFieldView::returnDoesNotReselect()
{
    Form form;
    // With two equal texts, a lookup by text would find key0 first. The test checks that Return
    // leaves key1 selected.
    fill(form, { "Same", "Same" });
    form.field->setValue("key1");
    form.field->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QSignalSpy changed(form.field, &AbstractFieldView::changed);
    QSignalSpy edited(form.field, &AbstractFieldView::edited);
    QSignalSpy returnPressed(form.field, &AbstractFieldView::returnPressed);
    QSignalSpy finished(form.field, &AbstractFieldView::editingFinished);

    // The key goes to whatever widget holds focus after the field's setFocus, which is the widget
    // that handles Return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(returnPressed.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(edited.count(), 0);
    QCOMPARE(form.field->value(), QVariant("key1"));
}

QTEST_MAIN(TestComboBoxVariantFieldView)
#include "tst_comboboxvariantfieldview.moc"
