#include "formdriver.h"
#include "ledgerpanetestdata.h"
#include "panelry/comboboxvariantfieldview.h"
#include "panelry/labelfieldview.h"
#include "panelry/newheaderwidget.h"
#include "platform/ledgerpane/pointview.h"
#include "platform/ledgerpane/viewnames.h"

#include <QtTest>

using namespace FormDriver;

namespace {

QString key(PointType::Type type)
{
    return QString::number(int(type));
}

} // namespace

class TestPointView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newPointFields_data();
    void newPointFields();
    void newPointIsSavedAsValues_data();
    void newPointIsSavedAsValues();
    void noPointTypes_data();
    void noPointTypes();
    void unlistedKindIsNotOffered();
    void titleRules_data();
    void titleRules();
    void editedPointFields();
    void editsBecomeNewValues_data();
    void editsBecomeNewValues();
    void addressChangeEnablesSave();
    void titleSetBackDropsEarlierEdit_data();
    void titleSetBackDropsEarlierEdit();

private:
    std::unique_ptr<LedgerpaneConfigV2> m_config;
};

void TestPointView::initTestCase()
{
    m_config = TestData::config();
}

// The device link is offered for kinds that have one; without addresses
// there is no address field at all.
void TestPointView::newPointFields_data()
{
    QTest::addColumn<bool>("addressIgnored");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("serial");

    QTest::newRow("no kind yet") << false << 0 << false;
    QTest::newRow("cash-in links a device") << false << int(PointType::Cashin) << true;
    QTest::newRow("fen client has no link") << false << int(PointType::FenClient) << false;
    QTest::newRow("without addresses") << true << int(PointType::Pos) << true;
}

void TestPointView::newPointFields()
{
    QFETCH(bool, addressIgnored);
    QFETCH(int, kind);
    QFETCH(bool, serial);

    StagePoint point;
    PointView form(&point, true, m_config.get(), addressIgnored);
    QCOMPARE(form.headerWidget()->title(), QStringLiteral("Create point"));
    QCOMPARE(form.buttonText(), QStringLiteral("Create"));
    QVERIFY(!shown(&form, "fieldNumber"));
    QVERIFY(!shown(&form, "fieldActive"));
    QVERIFY(shown(&form, "fieldType"));
    QVERIFY(!field(&form, "fieldTypeName"));
    QCOMPARE(shown(&form, "fieldAddress"), !addressIgnored);
    QCOMPARE(choices(&form, "fieldType"),
        QStringList({ "Fen client", "POS", "Gate", "Cashin" }));

    set(&form, "fieldType", key(PointType::Type(kind)));
    QCOMPARE(shown(&form, "fieldSerial"), serial);
    QCOMPARE(choices(&form, "fieldSerial"), QStringList({ "Unset", "Ignored" }));
    QCOMPARE(value(&form, "fieldSerial").toString(), QStringLiteral("ignored"));
}

void TestPointView::newPointIsSavedAsValues_data()
{
    QTest::addColumn<bool>("addressIgnored");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("serial");

    QTest::newRow("cash-in waits for its device")
        << false << int(PointType::Cashin) << "unset" << int(PointSerialType::Unset);
    QTest::newRow("cash-in without a device")
        << false << int(PointType::Cashin) << "ignored" << int(PointSerialType::Ignored);
    QTest::newRow("kind without a link")
        << false << int(PointType::FenClient) << "unset" << int(PointSerialType::Other);
    QTest::newRow("without addresses")
        << true << int(PointType::Gate) << "" << int(PointSerialType::Other);
}

void TestPointView::newPointIsSavedAsValues()
{
    QFETCH(bool, addressIgnored);
    QFETCH(int, kind);
    QFETCH(QString, link);
    QFETCH(int, serial);

    StagePoint point;
    PointView form(&point, true, m_config.get(), addressIgnored);
    QVERIFY(!form.isButtonEnabled());
    set(&form, "fieldTitle", QStringLiteral("  Касса №1 "));
    set(&form, "fieldType", key(PointType::Type(kind)));
    if (!link.isEmpty())
        set(&form, "fieldSerial", link);
    QCOMPARE(form.isButtonEnabled(), addressIgnored);
    const AddressRecord address
        = TestData::address(QStringLiteral("Химки"), QStringLiteral("Ленина"));
    if (!addressIgnored)
        form.setAddress(address);
    QVERIFY(form.isButtonEnabled());

    form.save();
    QCOMPARE(point.title()->value(), QStringLiteral("Касса №1"));
    QCOMPARE(int(point.type()->value()), kind);
    QCOMPARE(int(point.serialType()->value()), serial);
    QCOMPARE(point.address()->value(), addressIgnored ? AddressRecord() : address);
    QCOMPARE(point.active()->value(), true);
    QCOMPARE(point.id()->value(), 0);
    for (bool changed : { point.title()->isChanged(), point.type()->isChanged(),
             point.address()->isChanged(), point.serialType()->isChanged() })
        QVERIFY(!changed);
}

// The server may allow a kind whose points the lists never show: with no
// other kind the form has nothing to offer.
void TestPointView::noPointTypes_data()
{
    QTest::addColumn<PointTypeMap>("kinds");

    QTest::newRow("none") << PointTypeMap();
    PointTypeMap admin;
    admin.insert(PointType::Admin, TestData::kind(PointType::Admin, 1, false, {}));
    QTest::newRow("only one never listed") << admin;
}

void TestPointView::noPointTypes()
{
    QFETCH(PointTypeMap, kinds);

    LedgerpaneConfigV2 config(kinds, TestData::signatureTypes());
    StagePoint point;
    PointView form(&point, true, &config, true);
    set(&form, "fieldTitle", QStringLiteral("Title"));
    QVERIFY(!enabled(&form, "fieldType"));
    QVERIFY(choices(&form, "fieldType").isEmpty());
    QCOMPARE(static_cast<ComboBoxVariantFieldView *>(field(&form, "fieldType"))->placeholder(),
        QStringLiteral("No available point types"));
    QVERIFY(!form.isButtonEnabled());
}

// A point created with a kind that the lists drop would vanish once saved.
void TestPointView::unlistedKindIsNotOffered()
{
    PointTypeMap kinds = TestData::pointTypes();
    kinds.insert(PointType::Admin,
        TestData::kind(PointType::Admin, 1, false, { SignatureType::Pwd }));
    LedgerpaneConfigV2 config(kinds, TestData::signatureTypes());
    StagePoint point;
    PointView form(&point, true, &config, true);
    QCOMPARE(choices(&form, "fieldType"), QStringList({ "Fen client", "POS", "Gate", "Cashin" }));
    set(&form, "fieldTitle", QStringLiteral("Служебная"));
    set(&form, "fieldType", key(PointType::Admin));
    QVERIFY(value(&form, "fieldType").isNull());
    QVERIFY(!form.isButtonEnabled());
}

void TestPointView::titleRules_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("valid");

    QTest::newRow("one letter") << "a" << true;
    QTest::newRow("hundred letters") << QString(100, QChar(0x416)) << true;
    QTest::newRow("hundred and one") << QString(101, QLatin1Char('x')) << false;
    QTest::newRow("blank") << "   " << false;
    QTest::newRow("empty") << "" << false;
}

void TestPointView::titleRules()
{
    QFETCH(QString, title);
    QFETCH(bool, valid);

    StagePoint point;
    PointView form(&point, true, m_config.get(), true);
    set(&form, "fieldType", key(PointType::Gate));
    set(&form, "fieldTitle", title);
    QCOMPARE(form.isButtonEnabled(), valid);
}

void TestPointView::editedPointFields()
{
    auto list = TestData::demoList();
    PointView form(list->item(0)->point(), false, m_config.get(), false);
    QCOMPARE(form.headerWidget()->title(), QStringLiteral("Edit point"));
    QCOMPARE(form.buttonText(), QStringLiteral("Save"));
    QCOMPARE(value(&form, "fieldNumber").toString(), QStringLiteral("1001"));
    QCOMPARE(value(&form, "fieldTitle").toString(), QStringLiteral("Касса на Тверской"));
    // No update step changes the kind: it is shown, not offered.
    QVERIFY(!field(&form, "fieldType"));
    QVERIFY(shown(&form, "fieldTypeName"));
    QCOMPARE(value(&form, "fieldTypeName").toString(), QStringLiteral("Cashin"));
    QCOMPARE(value(&form, "fieldAddress").toString(), QStringLiteral("Москва, Тверская, 7"));
    QCOMPARE(value(&form, "fieldActive"), QVariant(true));
    // The point is linked ("Set"): shown, and only the two states offered.
    QVERIFY(value(&form, "fieldSerial").isNull());
    QCOMPARE(static_cast<ComboBoxVariantFieldView *>(field(&form, "fieldSerial"))->placeholder(),
        QStringLiteral("Set"));
    QCOMPARE(choices(&form, "fieldSerial"), QStringList({ "Unset", "Ignored" }));
    QVERIFY(!form.isButtonEnabled());
}

void TestPointView::editsBecomeNewValues_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QStringList>("changed");

    QTest::newRow("title") << 0 << "fieldTitle" << QVariant("Касса") << QStringList { "title" };
    QTest::newRow("activity") << 0 << "fieldActive" << QVariant(false)
                              << QStringList { "active" };
    QTest::newRow("device link given up") << 0 << "fieldSerial" << QVariant("unset")
                                          << QStringList { "serial" };
    QTest::newRow("padded title kept, activity changed")
        << 1 << "fieldActive" << QVariant(false) << QStringList { "active" };
    QTest::newRow("padded title changed")
        << 1 << "fieldTitle" << QVariant("padded41") << QStringList { "title" };
}

void TestPointView::editsBecomeNewValues()
{
    QFETCH(int, index);
    QFETCH(QString, fieldName);
    QFETCH(QVariant, typed);
    QFETCH(QStringList, changed);

    auto list = TestData::demoList();
    IStagePoint *point = list->item(index)->point();
    const QString storedTitle = point->title()->value();
    PointView form(point, false, m_config.get(), false);
    set(&form, qPrintable(fieldName), typed);
    QVERIFY(form.isButtonEnabled());
    form.save();

    QCOMPARE(point->title()->isChanged(), changed.contains("title"));
    QCOMPARE(point->active()->isChanged(), changed.contains("active"));
    QCOMPARE(point->serialType()->isChanged(), changed.contains("serial"));
    QVERIFY(!point->address()->isChanged());
    QVERIFY(!point->type()->isChanged());
    QCOMPARE(point->title()->value(), storedTitle);
    if (changed.contains("title"))
        QCOMPARE(QVariant(point->title()->newValue()), typed);
    if (changed.contains("serial"))
        QCOMPARE(point->serialType()->newValue(), PointSerialType::Unset);
}

void TestPointView::addressChangeEnablesSave()
{
    auto list = TestData::demoList();
    IStagePoint *point = list->item(0)->point();
    PointView form(point, false, m_config.get(), false);
    QSignalSpy clicked(&form, &PointView::addressClicked);
    emit qobject_cast<LabelFieldView *>(field(&form, "fieldAddress"))->clicked();
    QCOMPARE(clicked.count(), 1);
    AddressRecord moved = point->address()->value();
    moved.street = QStringLiteral("Арбат");
    form.setAddress(moved);
    QVERIFY(form.isButtonEnabled());
    QCOMPARE(value(&form, "fieldAddress").toString(), QStringLiteral("Москва, Арбат, 7"));
    form.save();
    QVERIFY(point->address()->isChanged());
    QCOMPARE(point->address()->newValue().street, QStringLiteral("Арбат"));
    QCOMPARE(point->address()->value().street, QStringLiteral("Тверская"));
}

// A request that failed leaves its edits on the listed point; what is sent
// next is what the form shows.
void TestPointView::titleSetBackDropsEarlierEdit_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");

    QTest::newRow("title") << 0 << "Касса";
    QTest::newRow("padded title") << 1 << "padded41";
}

void TestPointView::titleSetBackDropsEarlierEdit()
{
    QFETCH(int, index);
    QFETCH(QString, typed);

    auto list = TestData::demoList();
    IStagePoint *point = list->item(index)->point();
    PointView form(point, false, m_config.get(), false);
    const QVariant shownTitle = value(&form, "fieldTitle");
    set(&form, "fieldTitle", typed);
    form.save();
    QVERIFY(point->title()->isChanged());

    set(&form, "fieldTitle", shownTitle);
    set(&form, "fieldActive", false);
    QVERIFY(form.isButtonEnabled());
    form.save();
    QVERIFY(!point->title()->isChanged());
    QVERIFY(point->active()->isChanged());
}

QTEST_MAIN(TestPointView)
#include "testpointview.moc"
