/*
 * Drives PaginatorWidget through its public setters and reads back the state of its named child
 * widgets: which page and per-page buttons are not hidden, which one has a true "selected"
 * property, whether the navigation and per-page bars are shown, whether Prev and Next are enabled,
 * and the info label text. The table-driven rebuild test covers empty, short, large and
 * near-INT_MAX totals. Other tests check that values set before the widget is shown survive
 * showing, that clicks and step calls only emit pageClicked or perPageClicked without moving the
 * widget, and the fixed texts and sizes of a fresh widget.
 */
#include "panelry/paginatorwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <climits>

namespace {

// Returns the first push button among all descendants of holder whose text equals text, or nullptr
// when none matches.
QPushButton *buttonIn(const QWidget *holder, const QString &text)
{
    const auto buttons = holder->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Uses isHidden rather than isVisible: isHidden reflects only explicit hiding, so the list is
// meaningful even for a widget that was never shown, which objectNamesAndFixedTexts relies on.
// Texts come in findChildren order.
QStringList visibleButtonTexts(const QWidget *holder)
{
    QStringList texts;
    const auto buttons = holder->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (!button->isHidden())
            texts << button->text();
    }
    return texts;
}

// Reads the dynamic "selected" property that the tests expect on the current page button or
// page-size button. Returns the text of the first button where it converts to true, or an empty
// string when none is marked, which rows such as "no page size" expect.
QString selectedButtonText(const QWidget *holder)
{
    const auto buttons = holder->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->property("selected").toBool())
            return button->text();
    }
    return QString();
}

// Owns one PaginatorWidget and keeps pointers to its named children, looked up once in the
// constructor. A child missing under one of these names leaves its pointer null.
struct Paginator
{
    // buttons is the number of page buttons and choices the page sizes offered; every test here
    // passes 9 buttons.
    explicit Paginator(int buttons, const QList<int> &choices) : widget(buttons, choices)
    {
        pages = widget.findChild<QWidget *>(QStringLiteral("widgetPageButtons"));
        perPage = widget.findChild<QWidget *>(QStringLiteral("widgetPerPageButtons"));
        prev = widget.findChild<QPushButton *>(QStringLiteral("pushButtonPrev"));
        next = widget.findChild<QPushButton *>(QStringLiteral("pushButtonNext"));
        label = widget.findChild<QLabel *>(QStringLiteral("labelInfo"));
    }

    // Sets page size, then total, then page, always in this order, so every row and test reaches
    // the widget's state through the same sequence of calls.
    void set(int count, int perPageValue, int page)
    {
        widget.setCurrentPerPage(perPageValue);
        widget.setCount(count);
        widget.setCurrentPage(page);
    }

    // Dereferences the lookup directly, so name must be an existing child. Reports whether that
    // child has not been explicitly hidden.
    bool shown(const char *name) const
    {
        return !widget.findChild<QWidget *>(QLatin1String(name))->isHidden();
    }

    PaginatorWidget widget;
    QWidget *pages = nullptr;
    QWidget *perPage = nullptr;
    QPushButton *prev = nullptr;
    QPushButton *next = nullptr;
    QLabel *label = nullptr;
};

// Builds the decimal strings from..to inclusive. The counter is qint64 because an int counter
// would overflow on the final ++i of a range ending at INT_MAX and never stop; numbers(2147483639,
// 2147483647) yields nine strings.
QStringList numbers(qint64 from, qint64 to)
{
    QStringList list;
    for (qint64 i = from; i <= to; ++i)
        list << QString::number(i);
    return list;
}

} // namespace

class TestPaginatorWidget : public QObject
{
    Q_OBJECT

private slots:
    void rebuild_data();
    void rebuild();
    void numbersSetWhileHiddenShowOnceShown();
    void clicks_data();
    void clicks();
    void objectNamesAndFixedTexts();
};

// For a non-zero total, every label matches start = page*perPage+1 and end = min((page+1)*perPage,
// count). selectedPage is read only when page buttons are expected. prevEnabled and nextEnabled
// are read only when navigation is expected. perPageButtons and selectedPerPage are read only when
// the per-page bar is expected.
void TestPaginatorWidget::rebuild_data()
{
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("pageButtons");
    QTest::addColumn<QString>("selectedPage");
    QTest::addColumn<bool>("navigation");
    QTest::addColumn<bool>("prevEnabled");
    QTest::addColumn<bool>("nextEnabled");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("perPageBar");
    QTest::addColumn<QStringList>("perPageButtons");
    QTest::addColumn<QString>("selectedPerPage");

    const QList<int> standard { 25, 50 };
    // With no items the label still reads (0-0 / 0), and neither the navigation nor the per-page
    // bar is shown.
    QTest::newRow("nothing") << standard << 0 << 25 << 0 << QStringList() << "1" << false << true
                             << true << "(0-0 / 0)" << false << QStringList() << "";
    QTest::newRow("first of two") << standard << 30 << 25 << 0 << numbers(1, 2) << "1" << true
                                  << false << true << "(1-25 / 30)" << true
                                  << QStringList { "25", "50" } << "25";
    QTest::newRow("second of two")
        << standard << 30 << 25 << 1 << numbers(1, 2) << "2" << true << true << false
        << "(26-30 / 30)" << true << QStringList { "25", "50" } << "25";
    QTest::newRow("one short page")
        << standard << 10 << 25 << 0 << numbers(1, 1) << "1" << false << true << true
        << "(1-10 / 10)" << false << QStringList() << "";
    // 2500 items of 25 give 100 pages. Zero-based page 50 shows as "51", and the nine buttons
    // centre on it as 47..55. The label spans 50*25+1 = 1251 to 51*25 = 1275.
    QTest::newRow("middle of a hundred")
        << standard << 2500 << 25 << 50 << numbers(47, 55) << "51" << true << true << true
        << "(1251-1275 / 2500)" << true << QStringList { "25", "50" } << "25";
    // Page 98 shows as "99". Centring would run to 103, past the 100 pages, so the window is
    // pinned to the last nine pages, 92..100.
    QTest::newRow("near the end") << standard << 2500 << 25 << 98 << numbers(92, 100) << "99"
                                  << true << true << true << "(2451-2475 / 2500)" << true
                                  << QStringList { "25", "50" } << "25";
    QTest::newRow("start of a hundred")
        << standard << 2500 << 25 << 0 << numbers(1, 9) << "1" << true << false << true
        << "(1-25 / 2500)" << true << QStringList { "25", "50" } << "25";
    // A page size of 0 yields no page buttons and hidden navigation. The label start is 0*0+1 = 1
    // against an end of 0, and no per-page button is selected.
    QTest::newRow("no page size") << standard << 30 << 0 << 0 << QStringList() << "1" << false
                                  << true << true << "(1-0 / 30)" << true
                                  << QStringList { "25", "50" } << "";
    // With four choices and 30 items, the row expects "50" to be the one hidden per-page button.
    // Page 1 of three pages of 10 covers items 11..20.
    QTest::newRow("four choices") << QList<int> { 10, 25, 50, 100 } << 30 << 10 << 1
                                  << numbers(1, 3) << "2" << true << true << true << "(11-20 / 30)"
                                  << true << QStringList { "10", "25", "100" } << "10";
    // 120 items of 50 make three pages. The last one, page 2, holds only items 101..120, so Next
    // is disabled.
    QTest::newRow("larger page size")
        << standard << 120 << 50 << 2 << numbers(1, 3) << "3" << true << true << false
        << "(101-120 / 120)" << true << QStringList { "25", "50" } << "50";

    // Totals near the largest int: 42,949,673 pages of 50, or one item a page.
    QTest::newRow("last page of the largest total")
        << standard << INT_MAX << 50 << 42949672 << numbers(42949665, 42949673) << "42949673"
        << true << true << false << "(2147483601-2147483647 / 2147483647)" << true
        << QStringList { "25", "50" } << "50";
    // With one item per page there are INT_MAX pages, so page INT_MAX-1 shows as 2147483647 and
    // the label start (INT_MAX-1)*1+1 reaches INT_MAX. In the row above, zero-based page 42949672
    // of 50 starts at 42949672*50+1 = 2147483601 and ends capped at the total.
    QTest::newRow("last of the largest number of pages")
        << standard << INT_MAX << 1 << INT_MAX - 1 << numbers(2147483639, 2147483647)
        << "2147483647" << true << true << false << "(2147483647-2147483647 / 2147483647)" << true
        << QStringList { "25", "50" } << "";
    // A page index of INT_MAX lies past the last page. No button is selected and the window stays
    // on the last nine pages. The expected label start goes beyond int range, INT_MAX*50+1 =
    // 107374182351, while the end is capped at the total.
    QTest::newRow("largest page number past the end")
        << standard << INT_MAX << 50 << INT_MAX << numbers(42949665, 42949673) << "" << true << true
        << false << "(107374182351-2147483647 / 2147483647)" << true << QStringList { "25", "50" }
        << "50";
}

// Shows the widget and waits for exposure before setting values, so these rows test updates made
// to a visible widget; numbersSetWhileHiddenShowOnceShown covers the hidden case.
void TestPaginatorWidget::rebuild()
{
    QFETCH(QList<int>, choices);
    QFETCH(int, count);
    QFETCH(int, perPage);
    QFETCH(int, page);

    Paginator p(9, choices);
    p.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.widget));
    p.set(count, perPage, page);

    QTEST(visibleButtonTexts(p.pages), "pageButtons");
    QFETCH(QStringList, pageButtons);
    if (!pageButtons.isEmpty())
        QTEST(selectedButtonText(p.pages), "selectedPage");
    QTEST(p.shown("widgetNavigation"), "navigation");
    QFETCH(bool, navigation);
    if (navigation) {
        QTEST(p.prev->isEnabled(), "prevEnabled");
        QTEST(p.next->isEnabled(), "nextEnabled");
    }
    QTEST(p.label->text(), "label");
    QTEST(p.shown("widgetPerPage"), "perPageBar");
    QFETCH(bool, perPageBar);
    if (perPageBar) {
        QTEST(visibleButtonTexts(p.perPage), "perPageButtons");
        QTEST(selectedButtonText(p.perPage), "selectedPerPage");
    }
    // The expected page count is the ceiling of count/perPage in 64-bit arithmetic, because count
    // + perPage - 1 overflows int when count is INT_MAX. For example, 30 of 25 gives (30+24)/25 =
    // 2, and INT_MAX of 50 gives 42949673. A page size of 0 must give 0 pages instead of a
    // division.
    QCOMPARE(p.widget.countPage(), perPage == 0 ? 0 : int((qint64(count) + perPage - 1) / perPage));
}

// Calls set twice while hidden, first with 50 and then with 25, so the later values must replace
// the earlier ones. The label is updated before showing. After showing, the buttons reflect the
// second call: 30 items of 25 give two pages, with Prev disabled on the first.
void TestPaginatorWidget::numbersSetWhileHiddenShowOnceShown()
{
    Paginator p(9, { 25, 50 });
    p.set(30, 50, 0);
    p.set(30, 25, 0);
    QCOMPARE(p.label->text(), QStringLiteral("(1-25 / 30)"));

    p.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.widget));
    QVERIFY(!p.prev->isEnabled());
    QVERIFY(p.next->isEnabled());
    QCOMPARE(selectedButtonText(p.perPage), QStringLiteral("25"));
    QCOMPARE(visibleButtonTexts(p.pages), numbers(1, 2));
}

// pageSignal and perPageSignal hold the expected argument of pageClicked and perPageClicked, or -1
// when that signal must not fire. Page button "7" corresponds to zero-based page 6.
void TestPaginatorWidget::clicks_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("pageSignal");
    QTest::addColumn<int>("perPageSignal");

    // 200 items of 25: eight pages.
    QTest::newRow("page button 7") << 0 << "7" << 6 << -1;
    QTest::newRow("Prev") << 3 << "prev" << 2 << -1;
    QTest::newRow("Next") << 3 << "next" << 4 << -1;
    QTest::newRow("clickNextPage") << 3 << "clickNext" << 4 << -1;
    QTest::newRow("clickPrevPage") << 3 << "clickPrev" << 2 << -1;
    // Page 7 is the last of the eight pages and page 0 the first, so these steps lead nowhere and
    // must emit nothing. A step requested while the widget is hidden must emit nothing too.
    QTest::newRow("clickNextPage on the last page") << 7 << "clickNext" << -1 << -1;
    QTest::newRow("clickPrevPage on the first page") << 0 << "clickPrev" << -1 << -1;
    QTest::newRow("clickNextPage while hidden") << 3 << "hiddenNext" << -1 << -1;
    QTest::newRow("page size 50") << 2 << "50" << -1 << 50;
}

void TestPaginatorWidget::clicks()
{
    QFETCH(int, page);
    QFETCH(QString, action);
    QFETCH(int, pageSignal);
    QFETCH(int, perPageSignal);

    Paginator p(9, { 25, 50 });
    p.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.widget));
    // The values are set before the spies exist, so any signal the setters emit is not counted.
    p.set(200, 25, page);
    const QStringList buttonsBefore = visibleButtonTexts(p.pages);
    QSignalSpy pageSpy(&p.widget, &PaginatorWidget::pageClicked);
    QSignalSpy perPageSpy(&p.widget, &PaginatorWidget::perPageClicked);

    if (action == QLatin1String("prev"))
        QTest::mouseClick(p.prev, Qt::LeftButton);
    else if (action == QLatin1String("next"))
        QTest::mouseClick(p.next, Qt::LeftButton);
    else if (action == QLatin1String("clickNext"))
        p.widget.clickNextPage();
    else if (action == QLatin1String("clickPrev"))
        p.widget.clickPrevPage();
    else if (action == QLatin1String("hiddenNext")) {
        p.widget.hide();
        p.widget.clickNextPage();
    } else {
        // Only "50" names a per-page button; every other text is looked up among the page buttons.
        QWidget *holder = action == QLatin1String("50") ? p.perPage : p.pages;
        QTest::mouseClick(buttonIn(holder, action), Qt::LeftButton);
    }

    // The count is compared before first() is read, so a missing signal fails here instead of
    // reading an empty spy.
    QCOMPARE(pageSpy.count(), pageSignal < 0 ? 0 : 1);
    if (pageSignal >= 0)
        QCOMPARE(pageSpy.first().first().toInt(), pageSignal);
    QCOMPARE(perPageSpy.count(), perPageSignal < 0 ? 0 : 1);
    if (perPageSignal >= 0)
        QCOMPARE(perPageSpy.first().first().toInt(), perPageSignal);
    // The owner decides: nothing moves until it sets the new numbers.
    QCOMPARE(p.widget.currentPage(), page);
    // Comparing against the snapshot taken before the action shows that the page window was not
    // rebuilt either.
    QCOMPARE(visibleButtonTexts(p.pages), buttonsBefore);
}

// Checks a widget that was never shown nor given values. The label keeps its initial text, all
// nine page buttons are numbered 1..9 and not hidden, currentPage is -1 and countPage is 0. Every
// page button is a fixed 40 by 40 and takes no focus.
void TestPaginatorWidget::objectNamesAndFixedTexts()
{
    Paginator p(9, { 25, 50 });
    QCOMPARE(p.widget.objectName(), QStringLiteral("PaginatorWidget"));
    QCOMPARE(p.label->text(), QStringLiteral("TextLabel"));
    QCOMPARE(visibleButtonTexts(p.pages), numbers(1, 9));
    QCOMPARE(p.prev->text(), QStringLiteral("<< Prev"));
    QCOMPARE(p.next->text(), QStringLiteral("Next >>"));
    QCOMPARE(p.widget.currentPage(), -1);
    QCOMPARE(p.widget.countPage(), 0);
    for (QPushButton *button : p.pages->findChildren<QPushButton *>()) {
        QCOMPARE(button->size(), QSize(40, 40));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
}

// QTEST_MAIN supplies main together with the application object the widgets need. The .moc include
// is required because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestPaginatorWidget)
#include "tst_paginatorwidget.moc"
