/*
 * Tests for FielViewNavigationGroup, which moves keyboard focus through fields registered by their
 * watchers. Return in a field either moves on or jumps back to an invalid field, and finished is
 * emitted once nothing reachable is invalid. Form builds a shown window of four required line
 * edits in layout order, with one watcher per field added to the navigation group. Tests fill some
 * fields, make others unreachable by hiding or disabling them, press Return or call the focus
 * methods directly, and read which field has focus.
 */
#include "panelry/fieldviewwatcher.h"
#include "panelry/fielviewnavigationgroup.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/standardvalidator.h"

#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A shown, active form of four required text fields, each with a watcher.
struct Form
{
    Form()
    {
        // The layout gives the fields their top-to-bottom order. The watchers are children of
        // window, so they are destroyed with it.
        auto *layout = new QVBoxLayout(&window);
        for (int i = 0; i < 4; ++i) {
            auto *field = new LineEditInputFieldView;
            layout->addWidget(field);
            fields << field;
            watchers << new FieldViewWatcher(field, &required, true, &window);
            navigation.addFieldWatcher(watchers.last());
        }
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        // Focus and key events need an active window, so callers check this result before pressing
        // keys.
        return QTest::qWaitForWindowActive(&window);
    }

    // Fills the fields whose letter is in the pattern ("ab_d": all but c).
    void fill(const QString &pattern)
    {
        // pattern needs at least one character per field. For example, "ab_d" fills fields 0, 1
        // and 3 with "a", "b" and "d".
        for (int i = 0; i < fields.size(); ++i) {
            if (pattern.at(i) != QLatin1Char('_'))
                fields.at(i)->setValue(pattern.mid(i, 1));
        }
    }

    int focused() const
    {
        // fields holds QPointers, which become null once a field is deleted, so deleted fields are
        // skipped here.
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i) && fields.at(i)->hasFocus())
                return i;
        }
        return -1;
    }

    void pressEnter(int index)
    {
        fields.at(index)->setFocus();
        // The key goes to whatever widget took the focus, which may be a child of the field view
        // rather than the view itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    QWidget window;
    StandardValidator required { true, nullptr };
    // QPointer lets a test delete a field and still index the list.
    QList<QPointer<LineEditInputFieldView>> fields;
    QList<FieldViewWatcher *> watchers;
    FielViewNavigationGroup navigation;
};

} // namespace

class TestFielViewNavigationGroup : public QObject
{
    Q_OBJECT

private slots:
    void enter_data();
    void enter();
    void firstAndFirstEmptySkipUnreachableFields();
    void deletedFieldIsSkipped();
};

void TestFielViewNavigationGroup::enter_data()
{
    // filled is a fill() pattern. In unreachable, each character describes a field from index 1
    // on: 'h' hides it, 'd' disables it and '_' leaves it. pressedIn is where Return is pressed,
    // focusAfter is the focused index afterwards, and finished is the number of finished
    // emissions.
    QTest::addColumn<QString>("filled");
    QTest::addColumn<QString>("unreachable");
    QTest::addColumn<int>("pressedIn");
    QTest::addColumn<int>("focusAfter");
    QTest::addColumn<int>("finished");

    QTest::newRow("invalid field keeps the focus") << "_bcd"
                                                   << "" << 0 << 0 << 0;
    QTest::newRow("valid field moves on") << "abcd"
                                          << "" << 0 << 1 << 0;
    QTest::newRow("moves on to an invalid field") << "a_cd"
                                                  << "" << 0 << 1 << 0;
    QTest::newRow("hidden field skipped") << "abcd"
                                          << "h" << 0 << 2 << 0;
    QTest::newRow("disabled field skipped") << "abcd"
                                            << "d" << 0 << 2 << 0;
    QTest::newRow("last field jumps back") << "a_cd"
                                           << "" << 3 << 1 << 0;
    // Field 3 is hidden, so Return in field 2, the last reachable one, jumps back to the empty
    // field 0; the empty hidden field 3 is not counted.
    QTest::newRow("last reachable field jumps back") << "_bc_"
                                                     << "__h" << 2 << 0 << 0;
    // Field 2 is empty but hidden, so Return in the last field treats the form as done: focus
    // stays on 3 and finished is emitted once.
    QTest::newRow("unreachable invalid field ignored") << "ab_d"
                                                       << "_h" << 3 << 3 << 1;
    QTest::newRow("whole form valid") << "abcd"
                                      << "" << 3 << 3 << 1;
}

void TestFielViewNavigationGroup::enter()
{
    QFETCH(QString, filled);
    QFETCH(QString, unreachable);
    QFETCH(int, pressedIn);
    Form form;
    form.fill(filled);
    QVERIFY(form.show());
    for (int i = 0; i < unreachable.size(); ++i) {
        // Offset by one: the first character of unreachable applies to field 1, so field 0 is
        // always reachable.
        if (unreachable.at(i) == QLatin1Char('h'))
            form.fields.at(i + 1)->hide();
        else if (unreachable.at(i) == QLatin1Char('d'))
            form.fields.at(i + 1)->setEnabled(false);
    }
    QSignalSpy finished(&form.navigation, &FielViewNavigationGroup::finished);

    form.pressEnter(pressedIn);
    QTEST(form.focused(), "focusAfter");
    QTEST(finished.count(), "finished");
}

void TestFielViewNavigationGroup::firstAndFirstEmptySkipUnreachableFields()
{
    Form form;
    // Fields 0 and 3 are filled. With field 0 disabled and field 1 hidden, field 2 is the first
    // reachable one.
    form.fill(QStringLiteral("a__d"));
    QVERIFY(form.show());
    form.fields.at(0)->setEnabled(false);
    form.fields.at(1)->hide();

    // indexOfNext(-1) gives the first reachable index; after the last field there is none, so it
    // returns -1.
    QCOMPARE(form.navigation.indexOfNext(-1), 2);
    QCOMPARE(form.navigation.indexOfNext(3), -1);
    form.fields.at(3)->setFocus();
    form.navigation.setFocusToFirst();
    QCOMPARE(form.focused(), 2);
    form.fields.at(3)->setFocus();
    form.navigation.setFocusToFirstEmpty();
    QCOMPARE(form.focused(), 2);

    // Now field 2 is filled and field 3 emptied, so the first empty reachable field is 3.
    form.fields.at(2)->setValue(QStringLiteral("c"));
    form.fields.at(3)->setValue(QString());
    form.fields.at(2)->setFocus();
    form.navigation.setFocusToFirstEmpty();
    QCOMPARE(form.focused(), 3);
}

void TestFielViewNavigationGroup::deletedFieldIsSkipped()
{
    Form form;
    form.fill(QStringLiteral("abcd"));
    QVERIFY(form.show());
    // Field 1 itself is deleted, while for field 2 only its watcher is deleted and the field
    // stays.
    delete form.fields.at(1);
    delete form.watchers.at(2);

    // Return in field 0 skips the deleted field and lands on field 2.
    form.pressEnter(0);
    QCOMPARE(form.focused(), 2);
    QSignalSpy finished(&form.navigation, &FielViewNavigationGroup::finished);
    form.pressEnter(3);
    QCOMPARE(finished.count(), 1);
}

QTEST_MAIN(TestFielViewNavigationGroup)
#include "tst_fielviewnavigationgroup.moc"
