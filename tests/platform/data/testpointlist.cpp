/*
 * Checks the point list model: StandardPointListCreater hands out separate empty lists,
 * PointList::addPoint stores its arguments as the stored values of a new item's stage point, and
 * each item keeps its users in the order added. Changes the caller makes to its strings and
 * address afterwards must not reach what was stored. An index outside either list yields nullptr,
 * and newly built StagePoint and StageUser objects are checked for their defaults and for the
 * user's link back to its point.
 */
#include "platform/data/pointlist.h"
#include "platform/data/stagepoint.h"
#include "platform/data/stageuser.h"
#include "platform/data/standardpointlistcreater.h"

#include <QtTest>

#include <memory>

class TestPointList : public QObject
{
    Q_OBJECT

private slots:
    void creatorMakesNewEmptyLists();
    void addPointKeepsCopies();
    void addUserKeepsCopies();
    void outOfRangeGivesNull_data();
    void outOfRangeGivesNull();
    void newStageObjectsStartEmpty();
};

void TestPointList::creatorMakesNewEmptyLists()
{
    StandardPointListCreater creater;
    // The test owns each created list through unique_ptr, so two calls must give two distinct
    // objects.
    const std::unique_ptr<IPointList> first(creater.create());
    const std::unique_ptr<IPointList> second(creater.create());

    QVERIFY(first && second);
    QVERIFY(first.get() != second.get());
    QCOMPARE(first->count(), 0);
    // Adding to the first list alone must leave the second at zero, so the two lists share no
    // storage.
    first->addPoint(1, "A", true, AddressRecord(), PointSerialType::Other, PointType::Pos);
    QCOMPARE(first->count(), 1);
    QCOMPARE(second->count(), 0);
}

void TestPointList::addPointKeepsCopies()
{
    PointList list;
    QString title = QStringLiteral("Kiosk");
    AddressRecord address { "77", "Region", "Town", "Main", "4a", "2" };
    // Copy taken before the call, because the local address is changed below while the stored one
    // must still equal this.
    const AddressRecord given = address;

    IPointItem *item
        = list.addPoint(17, title, true, address, PointSerialType::Ignored, PointType::Cashin);
    // Changing the caller's title and street after addPoint must not alter the point, which shows
    // addPoint kept its own copies.
    title = QStringLiteral("changed");
    address.street = QStringLiteral("changed");

    QCOMPARE(list.count(), 1);
    QCOMPARE(list.item(0), item);
    IStagePoint *point = item->point();
    QCOMPARE(point->id()->value(), 17);
    QCOMPARE(point->title()->value(), QStringLiteral("Kiosk"));
    QCOMPARE(point->active()->value(), true);
    QVERIFY(point->address()->value() == given);
    QCOMPARE(point->serialType()->value(), PointSerialType::Ignored);
    QCOMPARE(point->type()->value(), PointType::Cashin);
    // Values given to addPoint become stored values, not pending edits, so the title does not read
    // as changed.
    QVERIFY(!point->title()->isChanged());
}

void TestPointList::addUserKeepsCopies()
{
    PointList list;
    IPointItem *item
        = list.addPoint(3, "P", true, AddressRecord(), PointSerialType::Set, PointType::Gate);
    QString login = QStringLiteral("op1");
    QString name = QStringLiteral("Ann");

    item->addUser(login, name, true, SignatureType::Pwd);
    item->addUser("op2", "Bob", false, SignatureType::Capi);
    // Clearing the caller's strings after both calls must leave the first user's login and name as
    // given.
    login.clear();
    name.clear();

    QCOMPARE(item->userCount(), 2);
    IStageUser *first = item->user(0);
    QCOMPARE(first->login()->value(), QStringLiteral("op1"));
    QCOMPARE(first->name()->value(), QStringLiteral("Ann"));
    QCOMPARE(first->active()->value(), true);
    QCOMPARE(first->signatureType()->value(), SignatureType::Pwd);
    // Each user keeps the point of the item it was added to.
    QCOMPARE(first->point(), item->point());
    QCOMPARE(item->user(1)->login()->value(), QStringLiteral("op2"));
    QCOMPARE(item->user(1)->signatureType()->value(), SignatureType::Capi);
}

void TestPointList::outOfRangeGivesNull_data()
{
    QTest::addColumn<int>("index");

    // With one point and one user, index 1 is one past the end of both lists.
    QTest::newRow("negative") << -1;
    QTest::newRow("one past the end") << 1;
    QTest::newRow("far beyond") << 1000;
}

void TestPointList::outOfRangeGivesNull()
{
    QFETCH(int, index);

    PointList list;
    IPointItem *item
        = list.addPoint(1, "P", true, AddressRecord(), PointSerialType::Other, PointType::Pos);
    item->addUser("op1", "Ann", true, SignatureType::Md5);

    QCOMPARE(list.item(index), nullptr);
    QCOMPARE(item->user(index), nullptr);
}

void TestPointList::newStageObjectsStartEmpty()
{
    StagePoint point;
    QCOMPARE(point.id()->value(), 0);
    QVERIFY(point.title()->value().isEmpty());
    QCOMPARE(point.serialType()->value(), PointSerialType::Other);
    // The default point type has no server id, which toServerId gives as -1.
    QCOMPARE(PointType::toServerId(point.type()->value()), -1);

    StageUser user(&point);
    QCOMPARE(user.point(), &point);
    QCOMPARE(user.signatureType()->value(), SignatureType::None);
    QVERIFY(user.password()->value().isEmpty());
    QVERIFY(user.publicKey()->value().isEmpty());
    // A user can be detached from its point by passing nullptr.
    user.setPoint(nullptr);
    QCOMPARE(user.point(), nullptr);
}

QTEST_GUILESS_MAIN(TestPointList)

#include "testpointlist.moc"
