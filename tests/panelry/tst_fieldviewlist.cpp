/*
 * Tests FieldViewList, a vertical list of field views in a CustomScrollArea, and the scroll area's
 * size hints. addFieldView places each field inside the scrollAreaWidgetContents widget. at()
 * returns null outside the valid range, and the visibility calls act only on the list's own
 * fields. For the scroll area, sizeHint is the full content height, minimumSizeHint covers the
 * first minVisibleItems rows, and sizeHint(n) covers the first n rows.
 */
#include "panelry/customscrollarea.h"
#include "panelry/fieldviewlist.h"
#include "panelry/lineeditinputfieldview.h"

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A row of a fixed height hint.
class Row : public QWidget
{
public:
    // The fixed height lets the tests predict the scroll area's hint sums exactly.
    explicit Row(int height) : height_(height) { }
    QSize sizeHint() const override { return QSize(50, height_); }

private:
    int height_;
};

} // namespace

class TestFieldViewList : public QObject
{
    Q_OBJECT

private slots:
    void addAndAt_data();
    void addAndAt();
    void visibilityOfOwnFieldsOnly();
    void scrollAreaHints_data();
    void scrollAreaHints();
    void manyFieldsScroll();
};

void TestFieldViewList::addAndAt_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("last") << 1 << 1;
    // Both an index of -1 and an index equal to the count return null instead of failing.
    QTest::newRow("negative") << -1 << -1;
    QTest::newRow("past the end") << 2 << -1;
}

void TestFieldViewList::addAndAt()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    FieldViewList list(nullptr);
    QCOMPARE(list.objectName(), QString("FieldViewList"));
    QList<AbstractFieldView *> fields { new LineEditInputFieldView, new LineEditInputFieldView };
    for (AbstractFieldView *field : fields)
        list.addFieldView(field);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.at(index), expected == -1 ? nullptr : fields.at(expected));
    // Added fields live inside the scroll area's content widget, not directly in the list.
    auto *rows = list.findChild<QWidget *>("scrollAreaWidgetContents");
    QVERIFY(rows->isAncestorOf(fields.first()));
}

void TestFieldViewList::visibilityOfOwnFieldsOnly()
{
    FieldViewList list(nullptr);
    FieldViewList other(nullptr);
    auto *own = new LineEditInputFieldView;
    auto *foreign = new LineEditInputFieldView;
    list.addFieldView(own);
    other.addFieldView(foreign);
    list.show();
    other.show();

    QVERIFY(list.isFieldVisible(own));
    list.setVisibleField(own, false);
    QVERIFY(!list.isFieldVisible(own));
    QVERIFY(own->isHidden());

    // A field owned by another list is left untouched, and this list reports it as not visible.
    list.setVisibleField(foreign, false);
    QVERIFY(foreign->isVisible());
    QVERIFY(!list.isFieldVisible(foreign));
}

void TestFieldViewList::scrollAreaHints_data()
{
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("minVisible");
    QTest::addColumn<int>("fullHeight");
    QTest::addColumn<int>("minimumHeight");

    // spacing 5 once per row, margins 3 + 7
    QTest::newRow("empty layout gives the margins") << QList<int>() << 3 << 10 << 10;
    // 20 + 30 + two spacings of 5 + margins of 10 gives 70. With three rows required but only two
    // present, the minimum equals the full height.
    QTest::newRow("fewer rows than minimum") << QList<int> { 20, 30 } << 3 << 70 << 70;
    // Full height: 10 + 140 + four spacings of 5 = 170. With 2 rows visible, the minimum stops
    // after 20 and 30: 10 + 50 + 10 = 70.
    QTest::newRow("more rows than minimum")
        << QList<int> { 20, 30, 40, 50 } << 2 << 10 + 140 + 20 << 10 + 50 + 10;
}

void TestFieldViewList::scrollAreaHints()
{
    QFETCH(QList<int>, heights);
    QFETCH(int, minVisible);
    QFETCH(int, fullHeight);
    QFETCH(int, minimumHeight);
    CustomScrollArea area(nullptr);
    QCOMPARE(area.minVisibleItems(), 3);
    area.setMinVisibleItems(minVisible);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 3, 0, 7);
    for (int height : heights)
        layout->addWidget(new Row(height));
    area.setWidget(content);

    QCOMPARE(area.sizeHint().height(), fullHeight);
    QCOMPARE(area.minimumSizeHint().height(), minimumHeight);
    // One row counts the margins, the first row and one spacing, for example 10 + 20 + 5 = 35. An
    // empty layout gives just the 10 of margins.
    QCOMPARE(area.sizeHint(1).height(), heights.isEmpty() ? 10 : 10 + heights.first() + 5);
}

void TestFieldViewList::manyFieldsScroll()
{
    FieldViewList list(nullptr);
    QCOMPARE(list.minVisibleFields(), 3);
    list.setMinVisibleFields(4);
    QCOMPARE(list.minVisibleFields(), 4);
    for (int i = 0; i < 12; ++i)
        list.addFieldView(new LineEditInputFieldView);
    list.show();
    // Resizing to the minimum hint leaves room for four rows but not twelve, so the vertical
    // scroll bar must appear.
    list.resize(300, list.minimumSizeHint().height());
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QApplication::processEvents();

    auto *area = list.findChild<CustomScrollArea *>("scrollArea");
    QVERIFY(area->verticalScrollBar()->isVisible());
    // The scroll area itself takes no focus.
    QCOMPARE(area->focusPolicy(), Qt::NoFocus);
    const int fourRows = area->sizeHint(4).height();
    // The area is at least four rows tall, yet shorter than the full content.
    QVERIFY(area->height() >= fourRows);
    QVERIFY(area->height() < area->sizeHint().height());
}

QTEST_MAIN(TestFieldViewList)
#include "tst_fieldviewlist.moc"
