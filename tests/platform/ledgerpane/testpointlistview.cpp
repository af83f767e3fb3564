#include "formdriver.h"
#include "ledgerpanetestdata.h"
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
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

namespace {

QPushButton *button(QWidget *parent, const char *name)
{
    return parent->findChild<QPushButton *>(QLatin1String(name));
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
    PointItemListView *row(int index) const;

    std::unique_ptr<LedgerpaneConfigV2> m_config;
    std::unique_ptr<IPointList> m_list;
    PointListView *m_view = nullptr;
};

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

void TestPointListView::longTitleIsCut()
{
    PointList list;
    const QString title = QStringLiteral("Киоск в торговом центре «Европейский» у главного входа, "
                                         "третий этаж, напротив эскалатора\nвторая строка");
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

    const QString tail = QStringLiteral(" в торговом центре «Европейский» у главного входа, третий "
                                        "этаж, напротив эскалатора и кофейни");
    QTest::newRow("markup") << QStringLiteral("Киоск <b>главный</b>") + tail;
    QTest::newRow("entity") << QStringLiteral("Киоск &lt;3 & Co") + tail;
}

void TestPointListView::toolTipOfCutTextIsPlain()
{
    QFETCH(QString, title);

    PointList list;
    list.addPoint(1, title, true, AddressRecord(), PointSerialType::Other, PointType::Gate);
    m_view->setPointList(&list);
    m_view->resize(700, 400);
    auto *cell = row(0)->findChild<TextCell *>("labelTitle");
    QTRY_VERIFY(cell->isCut());
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), cell->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(cell, &help);
    const QString tip = QToolTip::text();
    QVERIFY(!tip.isEmpty());
    // What a tool tip shows of its text.
    QTextDocument shown;
    shown.setHtml(tip);
    QCOMPARE(Qt::mightBeRichText(tip) ? shown.toPlainText() : tip, title);
    QToolTip::hideText();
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
