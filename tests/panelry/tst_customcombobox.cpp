/*
 * Tests CustomComboBox, plus the wheel and Return behaviour it shares with CustomDoubleSpinBox and
 * CustomDateEdit. comboWith returns an unparented combo held by a unique_ptr, with each item's
 * data set to its lowercased text. The line edit mirrors the current item, is read-only, and
 * selects all its text on focus. With autoPopup off, showPopup and hidePopup only emit requests,
 * and the owner opens and closes the list with viewPopup and closePopup. With autoPopup on, they
 * open and close the list directly. The wheel table builds each editor through a stored factory.
 */
#include "panelry/customcombobox.h"
#include "panelry/customdateedit.h"
#include "panelry/customdoublespinbox.h"
#include "testevents.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

using WheelCase = std::function<QVariant(QWidget *)>;
// Registering the std::function type lets it be stored in a QTest data column and fetched with
// QFETCH.
Q_DECLARE_METATYPE(WheelCase)

class TestCustomComboBox : public QObject
{
    Q_OBJECT

private slots:
    void editFieldFollowsCurrentItem();
    void readOnlyAndSelectsAllOnFocus();
    void ownerOpensTheListWithoutAutoPopup();
    void viewAndCloseWithAutoPopup();
    void returnKeepsTheSelection_data();
    void returnKeepsTheSelection();
    void wheelSwitch_data();
    void wheelSwitch();
    void comboAnimationIsOffForEveryone();
    void spinAndDateReportReturn();

private:
    static std::unique_ptr<CustomComboBox> comboWith(const QStringList &texts);
};

std::unique_ptr<CustomComboBox> TestCustomComboBox::comboWith(const QStringList &texts)
{
    auto combo = std::make_unique<CustomComboBox>(nullptr);
    for (const QString &text : texts)
        combo->addItem(text, text.toLower());
    return combo;
}

void TestCustomComboBox::editFieldFollowsCurrentItem()
{
    auto combo = comboWith({ "A very long first entry of the list", "Second" });
    combo->resize(60, 30);
    QLineEdit *edit = combo->lineEdit();
    // The 60-pixel combo cannot show all of the long text, yet the cursor stays at 0 so the start
    // is visible. The tooltip carries the full text.
    QCOMPARE(edit->text(), QString("A very long first entry of the list"));
    QCOMPARE(edit->toolTip(), edit->text());
    QCOMPARE(edit->cursorPosition(), 0);

    // Index -1 clears both the text and the tooltip.
    combo->setCurrentIndex(-1);
    QVERIFY(edit->text().isEmpty());
    QVERIFY(edit->toolTip().isEmpty());

    combo->setCurrentIndex(1);
    QCOMPARE(edit->text(), QString("Second"));
    QCOMPARE(edit->toolTip(), QString("Second"));
}

void TestCustomComboBox::readOnlyAndSelectsAllOnFocus()
{
    auto combo = comboWith({ "First", "Second" });
    combo->setPlaceholder("Choose");
    QCOMPARE(combo->placeholder(), QString("Choose"));
    combo->show();
    combo->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(combo.get()));
    QLineEdit *edit = combo->lineEdit();
    QVERIFY(edit->isReadOnly());
    // Gaining focus selects the whole current text.
    QCOMPARE(edit->selectedText(), QString("First"));

    // Typing changes neither the text nor the item count, because the editor is read-only.
    QTest::keyClicks(combo.get(), "xyz");
    QCOMPARE(edit->text(), QString("First"));
    QCOMPARE(combo->count(), 2);
}

void TestCustomComboBox::ownerOpensTheListWithoutAutoPopup()
{
    auto combo = comboWith({ "First", "Second" });
    combo->setAutoPopup(false);
    combo->show();
    QSignalSpy needShow(combo.get(), &CustomComboBox::needShowPopup);
    QSignalSpy needClose(combo.get(), &CustomComboBox::needClosePopup);

    // With autoPopup off, showPopup only asks the owner to open the list.
    combo->showPopup();
    QCOMPARE(needShow.count(), 1);
    QVERIFY(!combo->view()->isVisible());
    QVERIFY(!combo->popupIsOpen());

    combo->viewPopup();
    QVERIFY(combo->view()->isVisible());
    // hidePopup also only asks. The list stays open until the owner calls closePopup.
    combo->hidePopup();
    QCOMPARE(needClose.count(), 1);
    QVERIFY(combo->popupIsOpen());
    QVERIFY(combo->view()->isVisible());
    combo->closePopup();
    QVERIFY(!combo->popupIsOpen());
}

void TestCustomComboBox::viewAndCloseWithAutoPopup()
{
    auto combo = comboWith({ "First", "Second" });
    combo->show();
    QSignalSpy shown(combo.get(), &CustomComboBox::popupShown);
    QSignalSpy hidden(combo.get(), &CustomComboBox::popupHidden);

    combo->showPopup();
    QVERIFY(combo->popupIsOpen());
    // The tooltip is empty while the list is open. Hiding the list restores it and moves the
    // cursor back to 0.
    QVERIFY(combo->lineEdit()->toolTip().isEmpty());
    QCOMPARE(shown.count(), 1);

    const QRect placed(10, 20, 200, 90);
    combo->setPopupGeometry(placed);
    QCOMPARE(combo->popupGeometry(), placed);
    // The geometry applies to the view's parent, the popup container, and not to the view itself.
    QCOMPARE(combo->view()->parentWidget()->geometry(), placed);

    combo->hidePopup();
    QVERIFY(!combo->popupIsOpen());
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(combo->lineEdit()->toolTip(), QString("First"));
    QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
}

void TestCustomComboBox::returnKeepsTheSelection_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void TestCustomComboBox::returnKeepsTheSelection()
{
    QFETCH(int, key);
    // Index 1 holds a text equal to index 0's, so reselecting by text on Return would move to 0.
    // The test expects no activation and no index change.
    auto combo = comboWith({ "Same", "Same", "Other" });
    combo->setCurrentIndex(1);
    combo->show();
    combo->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(combo.get()));
    QSignalSpy returnPressed(combo.get(), &CustomComboBox::returnPressed);
    QSignalSpy finished(combo.get(), &CustomComboBox::editingFinished);
    QSignalSpy activated(combo.get(), qOverload<int>(&QComboBox::activated));
    QSignalSpy indexChanged(combo.get(), qOverload<int>(&QComboBox::currentIndexChanged));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QCOMPARE(returnPressed.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(activated.count(), 0);
    QCOMPARE(indexChanged.count(), 0);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(combo->count(), 3);
}

void TestCustomComboBox::wheelSwitch_data()
{
    QTest::addColumn<WheelCase>("turn");
    QTest::addColumn<bool>("ignore");

    for (bool ignore : { true, false }) {
        const char *suffix = ignore ? " ignoring" : " turning";
        // Six rows: combo, spin and date, each once ignoring and once turning. Each factory
        // returns [wheel taken, value changed], and both must be the opposite of ignore.
        QTest::newRow(QByteArray("combo").append(suffix)) << WheelCase([ignore](QWidget *parent) {
            auto *box = new CustomComboBox(parent);
            box->addItems({ "a", "b", "c" });
            box->setCurrentIndex(1);
            box->setIgnoreWheelEvent(ignore);
            const bool taken = wheelTakenBy(box);
            return QVariant(QVariantList { taken, box->currentIndex() != 1 });
        }) << ignore;
        QTest::newRow(QByteArray("spin").append(suffix)) << WheelCase([ignore](QWidget *parent) {
            auto *spin = new CustomDoubleSpinBox(parent);
            spin->setValue(5);
            spin->setIgnoreWheelEvent(ignore);
            const bool taken = wheelTakenBy(spin);
            return QVariant(QVariantList { taken, spin->value() != 5 });
        }) << ignore;
        QTest::newRow(QByteArray("date").append(suffix)) << WheelCase([ignore](QWidget *parent) {
            auto *date = new CustomDateEdit(parent);
            const QDate start(2020, 6, 15);
            date->setDate(start);
            date->setIgnoreWheelEvent(ignore);
            const bool taken = wheelTakenBy(date);
            return QVariant(QVariantList { taken, date->date() != start });
        }) << ignore;
    }
}

void TestCustomComboBox::wheelSwitch()
{
    QFETCH(WheelCase, turn);
    QFETCH(bool, ignore);
    QWidget window;
    window.show();
    // The window parents every editor the factory builds, so they are destroyed along with it.
    const QVariantList outcome = turn(&window).toList();
    QCOMPARE(outcome.at(0).toBool(), !ignore);
    QCOMPARE(outcome.at(1).toBool(), !ignore);
}

void TestCustomComboBox::comboAnimationIsOffForEveryone()
{
    // Animation is switched on first, so the check after construction shows that the constructor
    // itself turned it off.
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, true);
    QVERIFY(QApplication::isEffectEnabled(Qt::UI_AnimateCombo));
    CustomComboBox combo(nullptr);
    // The setting is application-wide, so after one CustomComboBox exists, no combo box in the
    // process animates.
    QVERIFY(!QApplication::isEffectEnabled(Qt::UI_AnimateCombo));
}

void TestCustomComboBox::spinAndDateReportReturn()
{
    CustomDoubleSpinBox spin(nullptr);
    CustomDateEdit date(nullptr);
    QVERIFY(qobject_cast<QLineEdit *>(spin.findChild<QLineEdit *>()));
    for (QAbstractSpinBox *editor : std::initializer_list<QAbstractSpinBox *> { &spin, &date }) {
        // The loop variable is a QAbstractSpinBox, so the signal is looked up by name on each
        // concrete editor instead of through a member pointer.
        QSignalSpy returnPressed(editor, SIGNAL(returnPressed()));
        editor->show();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(returnPressed.count(), 1);
    }
}

QTEST_MAIN(TestCustomComboBox)
#include "tst_customcombobox.moc"
