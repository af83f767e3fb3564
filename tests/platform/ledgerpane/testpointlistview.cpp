/*
 * Tests the point list view on a demo list and on small lists built in the tests themselves.
 * Before each test, init makes a fresh 1000 by 700 view, shows it and gives it the demo list;
 * cleanup deletes it. A test that puts up a local PointList gives the demo list back at its end,
 * before the local list goes out of scope. Results are read from labels, buttons and text cells
 * found by object name, and from the viewChanged and userUpdated signals of the view's signaler;
 * the first argument of viewChanged is the IView whose widget is the form opened. Checks that
 * depend on layout use QTRY macros, because layout happens later in the event loop.
 */
#include "formdriver.h"
#include "ledgerpanetestdata.h"
#include "tooltiptext.h"
#include "platform/ledgerpane/listrowframe.h"
#include "platform/ledgerpane/pointitemlistview.h"
#include "platform/ledgerpane/pointlistview.h"
#include "platform/ledgerpane/pointview.h"
#include "platform/ledgerpane/textcell.h"
#include "platform/ledgerpane/useritemlistview.h"
#include "platform/ledgerpane/userlistview.h"
#include "platform/ledgerpane/userview.h"

#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QtTest>

namespace {

// findChild searches all descendants, so a button nested in rows or lists is found; the result is
// null when no button has that name.
QPushButton *button(QWidget *parent, const char *name)
{
    return parent->findChild<QPushButton *>(QLatin1String(name));
}

// A text of size characters as a server might send it.
QString longText(int size)
{
    // The loop adds a 16-character phrase until the size is reached, so it runs past the size by
    // at most 15 characters, which the extra 20 reserved cover; left trims the excess. For
    // example, size 20 builds 32 characters and keeps 20.
    QString text;
    text.reserve(size + 20);
    while (text.size() < size)
        text += QStringLiteral("Киоск у вокзала ");
    return text.left(size);
}

} // namespace

using FormDriver::labelText;

class TestPointListView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsShowThePoints_data();
    void rowsShowThePoints();
    void usersOfAPoint();
    void unknownKindShowsNoUsers();
    void addUserOffAtMaximum();
    void withoutAddresses();
    void longTitleIsCut();
    void toolTipOfCutTextIsPlain_data();
    void toolTipOfCutTextIsPlain();
    void serverTextsAreBounded_data();
    void serverTextsAreBounded();
    void crowdedPointShowsTheBound_data();
    void crowdedPointShowsTheBound();
    void overrideStaysInItsCell_data();
    void overrideStaysInItsCell();
    void rowsAreReused();
    void hoverFollowsThePointer_data();
    void hoverFollowsThePointer();
    void keysMoveAndOpen();
    void clickOpensUser();
    void lockOpensUserWithActivitySwitched();
    void newListClosesFormOfOldList();
    void addPointNeedsConfig();

private:
    void show(IPointList *list);
    // QVector::value gives null for an index outside the rows, so a check on a missing row fails
    // on a null pointer, not on an out-of-range read.
    PointItemListView *row(int index) const;

    // A new config is made in each init, replacing the one from the test before.
    std::unique_ptr<LedgerpaneConfigV2> m_config;
    std::unique_ptr<IPointList> m_list;
    // Owned by the test through this raw pointer: created in init and deleted in cleanup.
    PointListView *m_view = nullptr;
};

// The view is shown and exposed before the demo list is set, so every test starts with rows built
// in a window that is already on screen.
void TestPointListView::init()
{
    m_config = TestData::config();
    m_list = TestData::demoList();
    m_view = new PointListView(false);
    m_view->setConfig(m_config.get());
    m_view->resize(1000, 700);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    show(m_list.get());
}

void TestPointListView::cleanup()
{
    // The view is deleted before the list it was given is reset.
    delete m_view;
    m_list.reset();
}

void TestPointListView::show(IPointList *list)
{
    m_view->setPointList(list);
}

PointItemListView *TestPointListView::row(int index) const
{
    return m_view->pointRows().value(index);
}

// Each row names a demo-list index and the exact texts its labels show; an empty string is
// expected where the point has no address or no serial to show.
void TestPointListView::rowsShowThePoints_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("serial");

    QTest::newRow("cyrillic") << 0 << "Касса на Тверской" << "1001" << "Cashin"
                              << "Москва, Тверская, 7" << "Set";
    QTest::newRow("padded title") << 1 << " padded40 " << "1002" << "POS"
                                  << "Москва, Химки, Ленина, 7" << "Unset";
    QTest::newRow("unknown kind") << 2 << "Старый терминал" << "1003" << "Unknow" << ""
                                  << "";
    QTest::newRow("no address, no device link") << 3 << "Office" << "1004" << "Fen client"
                                                << "" << "";
    QTest::newRow("markup stays text") << 4 << "Gate <b>5</b>" << "1005" << "Gate"
                                       << "Москва, Арбат, 7" << "";
}

// QTEST compares each label with the data column of the same name. The last check waits for the
// drawn text, which is ready only after layout, and expects it to equal the label text: at this
// width nothing is cut, markup is drawn as characters and leading and trailing blanks stay.
void TestPointListView::rowsShowThePoints()
{
    QFETCH(int, index);
    QCOMPARE(m_view->pointRows().size(), 5);
    PointItemListView *point = row(index);
    QVERIFY(point->isVisible());
    QTEST(labelText(point, "labelTitle"), "title");
    QTEST(labelText(point, "labelNumber"), "number");
    QTEST(labelText(point, "labelType"), "type");
    QTEST(labelText(point, "labelAddress"), "address");
    QTEST(labelText(point, "labelSerial"), "serial");
    // Drawn as it stands: markup is text, blanks stay.
    QTRY_COMPARE(point->findChild<TextCell *>("labelTitle")->shownText(),
        labelText(point, "labelTitle"));
}

// Row 1 of the demo list has ten users. Its first user is active, so the button reads Lock; the
// second user of row 0 is inactive, so it reads Unlock.
void TestPointListView::usersOfAPoint()
{
    UserListView *users = row(1)->userList();
    QCOMPARE(users->objectName(), QStringLiteral("UserListView"));
    QCOMPARE(users->userRows().size(), 10);
    UserItemListView *first = users->userRows().first();
    QCOMPARE(labelText(first, "labelLogin"), QStringLiteral("cashier1"));
    QCOMPARE(labelText(first, "labelName"), QStringLiteral("Кассир 1"));
    QCOMPARE(labelText(first, "labelSignatureType"), QStringLiteral("MD5 with passphrase"));
    QCOMPARE(labelText(users->userRows()[1], "labelSignatureType"),
        QStringLiteral("Login and password"));
    QCOMPARE(button(first, "pushButtonChangeActive")->text(), QStringLiteral("Lock"));
    QCOMPARE(labelText(users, "labelCaption"), QStringLiteral("User list"));
    QCOMPARE(button(users, "pushButtonAddUser")->text(), QStringLiteral("Add user"));

    UserItemListView *inactive = row(0)->userList()->userRows()[1];
    QCOMPARE(labelText(inactive, "labelLogin"), QStringLiteral("петров"));
    QCOMPARE(button(inactive, "pushButtonChangeActive")->text(), QStringLiteral("Unlock"));
}

// Row 2 is the point of unknown kind: it has no user rows, a hidden add button and the
// not-supported label, while row 0 is checked to show that the label is hidden for a known kind.
void TestPointListView::unknownKindShowsNoUsers()
{
    UserListView *users = row(2)->userList();
    QVERIFY(users->userRows().isEmpty());
    QVERIFY(!button(users, "pushButtonAddUser")->isVisible());
    QCOMPARE(labelText(users, "labelNotSupported"),
        QStringLiteral("This point type is not supported"));
    QVERIFY(users->findChild<QLabel *>("labelNotSupported")->isVisible());
    QVERIFY(!row(0)->userList()->findChild<QLabel *>("labelNotSupported")->isVisible());
}

// Row 0 already has the two users its kind allows, so its add button is off and its tool tip gives
// the maximum; row 3 still has room. A click on the disabled button must not open any form.
void TestPointListView::addUserOffAtMaximum()
{
    QPushButton *full = button(row(0)->userList(), "pushButtonAddUser");
    QVERIFY(!full->isEnabled());
    QCOMPARE(full->toolTip(),
        QStringLiteral("The max number of users for this point type is equal to 2"));
    QPushButton *free = button(row(3)->userList(), "pushButtonAddUser");
    QVERIFY(free->isEnabled());
    QVERIFY(free->toolTip().isEmpty());

    QSignalSpy changed(m_view->signaler, &LedgerpaneSignaler::viewChanged);
    QTest::mouseClick(full, Qt::LeftButton);
    QVERIFY(changed.isEmpty());
}

// With true passed to the constructor, the address column is hidden both in the header and in
// every row, while the other headers stay visible. The view is a local object and is destroyed
// when the test returns.
void TestPointListView::withoutAddresses()
{
    PointListView view(true);
    view.setConfig(m_config.get());
    view.setPointList(m_list.get());
    view.show();
    QVERIFY(!view.findChild<QLabel *>("labelHeaderAddress")->isVisible());
    QVERIFY(view.findChild<QLabel *>("labelHeaderTitle")->isVisible());
    for (PointItemListView *point : view.pointRows())
        QVERIFY(!point->findChild<TextCell *>("labelAddress")->isVisible());
}

// At 700 pixels the two-line title is cut to one line that ends in an ellipsis and has no line
// break, while text() keeps the whole title and the cell keeps its size-hint height. At 4000
// pixels the same cell is no longer cut.
void TestPointListView::longTitleIsCut()
{
    PointList list;
    const QString title = QStringLiteral("Киоск в торговом центре «Европейский» у главного входа, "
                                         "напротив эскалатора\nвторая строка");
    list.addPoint(1, title, true, AddressRecord(), PointSerialType::Other, PointType::Gate);
    m_view->setPointList(&list);
    m_view->resize(700, 400);
    auto *cell = row(0)->findChild<TextCell *>("labelTitle");
    QTRY_VERIFY(cell->isCut());
    QVERIFY(cell->shownText().endsWith(QChar(0x2026)));
    QVERIFY(!cell->shownText().contains(QLatin1Char('\n')));
    QCOMPARE(cell->text(), title);
    QCOMPARE(cell->height(), cell->sizeHint().height());
    m_view->resize(4000, 400);
    QTRY_VERIFY(!cell->isCut());
    m_view->setPointList(m_list.get());
}

// The tool tip of a cut cell shows the whole text as it stands, whatever it
// looks like.
void TestPointListView::toolTipOfCutTextIsPlain_data()
{
    QTest::addColumn<QString>("title");

    const QString tail = QStringLiteral(" в торговом центре «Европейский» у главного входа, "
                                        "напротив эскалатора и кофейни");
    QTest::newRow("markup") << QStringLiteral("Киоск <b>главный</b>") + tail;
    QTest::newRow("entity") << QStringLiteral("Киоск &lt;3 & Co") + tail;
}

// The tool tip is compared with the raw title, so tags and entities must show up in it as literal
// characters.
void TestPointListView::toolTipOfCutTextIsPlain()
{
    QFETCH(QString, title);

    PointList list;
    list.addPoint(1, title, true, AddressRecord(), PointSerialType::Other, PointType::Gate);
    m_view->setPointList(&list);
    m_view->resize(700, 400);
    auto *cell = row(0)->findChild<TextCell *>("labelTitle");
    QTRY_VERIFY(cell->isCut());
    QCOMPARE(ToolTipText::shownFor(cell), title);
    m_view->setPointList(m_list.get());
}

// A text longer than its form takes is laid out, and shown in the tool tip,
// only up to that length, however wide the list.
void TestPointListView::serverTextsAreBounded_data()
{
    // The bound follows the column: 100 characters for the title and the name, 50 for the login.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    const QString huge = longText(600000);
    const QString pair = QString(99, QLatin1Char('x')) + QStringLiteral("\U0001F600 и дальше");
    const QString ellipsis(QChar(0x2026));
    // 600,000 characters shown as the first 100 plus U+2026.
    QTest::newRow("title of 600,000 characters")
        << "labelTitle" << huge << "login" << "Имя" << huge.left(100) + ellipsis;
    QTest::newRow("name of 600,000 characters")
        << "labelName" << "Касса" << "login" << huge << huge.left(100) + ellipsis;
    QTest::newRow("login of 5,000 characters")
        << "labelLogin" << "Касса" << huge.left(5000) << "Имя" << huge.left(50) + ellipsis;
    // The pair holds 99 x characters followed by an emoji that takes two UTF-16 units, at indices
    // 99 and 100. A cut after 100 units would split it, so the expected text keeps 99 units plus
    // the ellipsis.
    QTest::newRow("character pair at the bound")
        << "labelTitle" << pair << "login" << "Имя" << pair.left(99) + ellipsis;
    // Exactly at the bound, the whole text is shown and nothing is cut.
    QTest::newRow("title as long as the form takes")
        << "labelTitle" << huge.left(100) << "login" << "Имя" << huge.left(100);
}

// At 4000 pixels width alone cuts nothing, so any cut comes from the length bound. text() must
// still hold the whole text; the nested choice picks whichever column the cell belongs to. A cut
// cell shows the bounded text, not the whole text, in its tool tip.
void TestPointListView::serverTextsAreBounded()
{
    QFETCH(QString, cell);
    QFETCH(QString, title);
    QFETCH(QString, login);
    QFETCH(QString, name);
    QFETCH(QString, shown);

    PointList list;
    IPointItem *item = list.addPoint(
        1, title, true, AddressRecord(), PointSerialType::Set, PointType::Pos);
    item->addUser(login, name, true, SignatureType::Md5);
    m_view->setPointList(&list);
    m_view->resize(4000, 400);
    auto *text = row(0)->findChild<TextCell *>(cell);
    QTRY_COMPARE(text->shownText(), shown);
    QCOMPARE(text->text(), cell == "labelTitle" ? title : cell == "labelLogin" ? login : name);
    if (shown.endsWith(QChar(0x2026))) {
        QVERIFY(text->isCut());
        QCOMPARE(ToolTipText::shownFor(text), shown);
    } else {
        QVERIFY(!text->isCut());
    }
    m_view->setPointList(m_list.get());
}

// A point kind allows a handful of users; of a point that lists more than
// the list shows, the rest are counted, not built.
void TestPointListView::crowdedPointShowsTheBound_data()
{
    // How many users the point lists, how many rows should be built and the text of the not-shown
    // label, where an empty text means the label is hidden. For example, 1,000 listed gives 100
    // rows and 900 not shown.
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("more");

    QTest::newRow("1,000 users") << 1000 << 100 << "Users not shown: 900";
    QTest::newRow("one more than shown") << 101 << 100 << "Users not shown: 1";
    QTest::newRow("as many as shown") << 100 << 100 << "";
}

// The findChildren count equals the row count, so users past the bound are not built even as
// hidden widgets. The last row's login user100 (for 100 rows) shows that the users kept are the
// first ones, in order. Giving back the demo list must hide the label again in row 0.
void TestPointListView::crowdedPointShowsTheBound()
{
    QFETCH(int, listed);
    QFETCH(int, rows);
    QFETCH(QString, more);

    PointList list;
    IPointItem *item = list.addPoint(
        1, QStringLiteral("Касса"), true, AddressRecord(), PointSerialType::Set, PointType::Pos);
    for (int i = 1; i <= listed; ++i)
        item->addUser(QStringLiteral("user%1").arg(i), QStringLiteral("Кассир %1").arg(i), true,
            SignatureType::Md5);
    m_view->setPointList(&list);
    UserListView *users = row(0)->userList();
    QCOMPARE(users->userRows().size(), rows);
    QCOMPARE(users->findChildren<UserItemListView *>().size(), rows);
    QCOMPARE(labelText(users->userRows().last(), "labelLogin"), QStringLiteral("user%1").arg(rows));
    auto *label = users->findChild<QLabel *>(QStringLiteral("labelMoreUsers"));
    QVERIFY(label);
    QCOMPARE(label->isVisible(), !more.isEmpty());
    if (!more.isEmpty())
        QCOMPARE(label->text(), more);
    // Below the last user row.
    QTRY_VERIFY(!label->isVisible() || label->y() > users->userRows().last()->y());
    QVERIFY(!button(users, "pushButtonAddUser")->isEnabled());

    m_view->setPointList(m_list.get());
    QVERIFY(!row(0)->userList()->findChild<QLabel *>(QStringLiteral("labelMoreUsers"))->isVisible());
}

// Direction marks in a title (an override to right-to-left, an embedding,
// an isolate opened or closed and never matched) reorder nothing that is
// drawn after the cell: the text after it reads left to right, after it.
void TestPointListView::overrideStaysInItsCell_data()
{
    // The marks are right-to-left override, right-to-left embedding, right-to-left isolate and pop
    // directional isolate; the last row holds real Hebrew letters with no marks.
    QTest::addColumn<QString>("title");

    const QChar rlo(0x202E), rle(0x202B), rli(0x2067), pdi(0x2069);
    QTest::newRow("override") << rlo + QStringLiteral("exe.reklaw");
    QTest::newRow("embedding") << rle + QStringLiteral("קופה");
    QTest::newRow("override with an isolate left open")
        << QString(rlo) + rli + QStringLiteral("walker");
    QTest::newRow("pop of an isolate never opened")
        << QString(pdi) + rlo + QStringLiteral("walker");
    QTest::newRow("right-to-left letters") << QStringLiteral("קופה ראשית");
}

// The text the cell lays out is followed by " ok 1001" in a paragraph forced left to right, laid
// out on a single line wide enough never to wrap. cellEnd is the rightmost cursor x over all
// positions inside the cell's text. Each of the eight positions after the cell must then lie
// strictly to the right of the previous one, so no mark carried out of the cell reverses the
// trailing text.
void TestPointListView::overrideStaysInItsCell()
{
    QFETCH(QString, title);

    PointList list;
    list.addPoint(1001, title, true, AddressRecord(), PointSerialType::Other, PointType::Gate);
    m_view->setPointList(&list);
    auto *cell = row(0)->findChild<TextCell *>("labelTitle");
    const QString drawn = cell->laidOutText();
    const QString after = QStringLiteral(" ok 1001");
    QTextLayout layout(drawn + after, cell->font());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();

    qreal cellEnd = 0;
    for (int i = 0; i <= drawn.size(); ++i)
        cellEnd = std::max(cellEnd, line.cursorToX(i));
    qreal previous = cellEnd;
    for (int i = drawn.size() + 1; i <= drawn.size() + after.size(); ++i) {
        const qreal x = line.cursorToX(i);
        QVERIFY2(x > previous, qPrintable(QStringLiteral("position %1").arg(i - drawn.size())));
        previous = x;
    }
    m_view->setPointList(m_list.get());
}

// A second page reuses the rows of the first; a shorter one hides the rest.
void TestPointListView::rowsAreReused()
{
    auto large = TestData::page(8, 3);
    show(large.get());
    const QVector<PointItemListView *> first = m_view->pointRows();
    QCOMPARE(first.size(), 8);
    auto small = TestData::page(3, 1, 100);
    show(small.get());
    QCOMPARE(m_view->pointRows(), first.mid(0, 3));
    QCOMPARE(labelText(first[0], "labelNumber"), QStringLiteral("100"));
    QCOMPARE(first[0]->userList()->userRows().size(), 1);
    QVERIFY(!first[5]->isVisible());
    show(large.get());
    QCOMPARE(m_view->pointRows(), first);
    QCOMPARE(m_view->findChildren<PointItemListView *>().size(), 8);
    // The rows kept aside over the short page are laid out one under the
    // other again and take clicks: a user row kept aside opens its user.
    UserItemListView *kept = first[1]->userList()->userRows().value(2);
    QVERIFY(kept && kept->isVisible());
    // True once each row starts below the bottom of the row before it and the kept user row has
    // its size-hint height again.
    const auto laidOut = [&first, kept] {
        for (int i = 1; i < first.size(); ++i) {
            if (first[i]->y() <= first[i - 1]->geometry().bottom())
                return false;
        }
        return kept->height() == kept->sizeHint().height();
    };
    QTRY_VERIFY(laidOut());
    QSignalSpy changed(m_view->signaler, &LedgerpaneSignaler::viewChanged);
    QTest::mouseClick(kept, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(changed.count(), 1);
    auto *form = qobject_cast<UserView *>(changed.first().first().value<IView *>()->widget());
    QVERIFY(form);
    QCOMPARE(form->user(), large->item(1)->user(2));
}

void TestPointListView::hoverFollowsThePointer_data()
{
    // How many points the next page has, or, for the insert row, a new point added through the
    // form instead of a page.
    QTest::addColumn<int>("pointsAfter");
    QTest::addColumn<bool>("insert");

    QTest::newRow("another page") << 5 << false;
    QTest::newRow("a shorter page") << 1 << false;
    QTest::newRow("a point inserted") << 0 << true;
}

// A row that moves away from a pointer standing still, or goes, is no
// longer marked hovered; the row that comes under it is.
void TestPointListView::hoverFollowsThePointer()
{
    QFETCH(int, pointsAfter);
    QFETCH(bool, insert);

    ListRowFrame *first = row(1)->cells();
    QCursor::setPos(first->mapToGlobal(first->rect().center()));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(first, &enter);
    QVERIFY(first->property("hovered").toBool());

    auto next = TestData::page(pointsAfter, 0);
    if (insert) {
        QSignalSpy changed(m_view->signaler, &LedgerpaneSignaler::viewChanged);
        m_view->addPoint();
        auto *form = FormDriver::announced<PointView>(changed);
        QVERIFY(form);
        FormDriver::set(form, "fieldTitle", QStringLiteral("Новая точка"));
        FormDriver::set(form, "fieldType", QString::number(int(PointType::Gate)));
        form->setAddress(TestData::address(QStringLiteral("Химки"), QStringLiteral("Мира")));
        emit form->buttonClicked();
        form->point()->id()->setValue(2001);
        m_view->onPointCreated(form->point(), true);
    } else {
        show(next.get());
    }

    const auto rows = m_view->findChildren<ListRowFrame *>();
    // A frame counts as under the pointer only when it is visible and its global rectangle
    // contains the cursor position.
    const auto underPointer = [](const ListRowFrame *frame) {
        return frame->isVisible()
            && QRect(frame->mapToGlobal(QPoint()), frame->size()).contains(QCursor::pos());
    };
    const auto hoverMatches = [&rows, &underPointer] {
        for (const ListRowFrame *frame : rows) {
            if (frame->property("hovered").toBool() != underPointer(frame))
                return false;
        }
        return true;
    };
    // The list is laid out anew: the row first hovered leaves the pointer.
    QTRY_VERIFY(!underPointer(first));
    QTRY_VERIFY(hoverMatches());
    QVERIFY(!first->property("hovered").toBool());
}

// Focus starts on row 0's cells, and Up there stays put. Down enters row 0's user rows. Row 0 has
// two users, so the two further Downs pass the second user and land on row 1's cells. Return then
// opens that point's form and marks the row selected.
void TestPointListView::keysMoveAndOpen()
{
    m_view->setFocus();
    QSignalSpy changed(m_view->signaler, &LedgerpaneSignaler::viewChanged);
    QCOMPARE(m_view->focusedRow(), row(0)->cells());
    QTest::keyClick(m_view, Qt::Key_Up);
    QCOMPARE(m_view->focusedRow(), row(0)->cells());
    QTest::keyClick(m_view, Qt::Key_Down);
    QCOMPARE(m_view->focusedRow(), row(0)->userList()->userRows()[0]);
    QCOMPARE(m_view->focusedRow()->property("focused").toBool(), true);
    QCOMPARE(row(0)->cells()->property("focused").toBool(), false);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(m_view, Qt::Key_Down);
    QCOMPARE(m_view->focusedRow(), row(1)->cells());

    QTest::keyClick(m_view, Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    auto *form = qobject_cast<PointView *>(changed.first().first().value<IView *>()->widget());
    QVERIFY(form);
    QCOMPARE(form->point(), m_list->item(1)->point());
    QCOMPARE(row(1)->cells()->property("selected").toBool(), true);
}

// A click at (5, 5) inside the third user row of point 1 opens that user's form, selects the row
// and moves keyboard focus to it.
void TestPointListView::clickOpensUser()
{
    QSignalSpy changed(m_view->signaler, &LedgerpaneSignaler::viewChanged);
    UserItemListView *user = row(1)->userList()->userRows()[2];
    QTest::mouseClick(user, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(changed.count(), 1);
    auto *form = qobject_cast<UserView *>(changed.first().first().value<IView *>()->widget());
    QVERIFY(form);
    QCOMPARE(form->user(), m_list->item(1)->user(2));
    QVERIFY(user->property("selected").toBool());
    // The keyboard goes on from the row clicked.
    QCOMPARE(m_view->focusedRow(), user);
}

// The Lock button does not change the user by itself: it opens the user's form with activity
// already switched, and userUpdated comes only when the form's button is clicked. The user staged
// in the list then holds a changed active value of false.
void TestPointListView::lockOpensUserWithActivitySwitched()
{
    QSignalSpy changed(m_view->signaler, &LedgerpaneSignaler::viewChanged);
    QSignalSpy updated(m_view->signaler, &LedgerpaneSignaler::userUpdated);
    UserItemListView *user = row(1)->userList()->userRows()[0];
    QTest::mouseClick(button(user, "pushButtonChangeActive"), Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    QVERIFY(updated.isEmpty());
    auto *form = qobject_cast<UserView *>(changed.first().first().value<IView *>()->widget());
    QVERIFY(form);
    QVERIFY(form->isButtonEnabled());
    emit form->buttonClicked();
    QCOMPARE(updated.count(), 1);
    IStageUser *stage = m_list->item(1)->user(0);
    QCOMPARE(stage->active()->newValue(), false);
    QVERIFY(stage->active()->isChanged());
}

// Showing another page closes the open form: a second viewChanged carries a null view. The
// QPointer turns null once the form widget is destroyed, and QTRY waits for that.
void TestPointListView::newListClosesFormOfOldList()
{
    QSignalSpy changed(m_view->signaler, &LedgerpaneSignaler::viewChanged);
    QTest::mouseClick(row(0)->cells(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(changed.count(), 1);
    QPointer<QWidget> form = changed.first().first().value<IView *>()->widget();
    auto next = TestData::page(2, 1);
    show(next.get());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().value<IView *>(), nullptr);
    QTRY_VERIFY(!form);
}

// Without a config, addPoint opens nothing. Once a config is set, it opens one form, for a new
// point.
void TestPointListView::addPointNeedsConfig()
{
    PointListView view(false);
    QSignalSpy changed(view.signaler, &LedgerpaneSignaler::viewChanged);
    view.addPoint();
    QVERIFY(changed.isEmpty());
    view.setConfig(m_config.get());
    view.addPoint();
    QCOMPARE(changed.count(), 1);
    auto *form = qobject_cast<PointView *>(changed.first().first().value<IView *>()->widget());
    QVERIFY(form && form->isNew());
}

QTEST_MAIN(TestPointListView)
#include "testpointlistview.moc"
