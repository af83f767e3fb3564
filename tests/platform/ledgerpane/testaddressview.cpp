#include "formdriver.h"
#include "ledgerpanetestdata.h"
#include "panelry/comboboxvariantfieldview.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/newheaderwidget.h"
#include "platform/ledgerpane/addressview.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QtTest>

using namespace FormDriver;

namespace {

const QList<Locality> hits { { QStringLiteral("50000003000"), QStringLiteral("Московская область"),
                                 QStringLiteral("Химки") },
    { QStringLiteral("77000000000"), QStringLiteral("Москва"), QStringLiteral("Москва") } };

// Types into the locality field as a keyboard would: each letter an edit.
void typeLocality(AddressView *form, const QString &text)
{
    QLineEdit *edit = field(form, "fieldLocality")->findChild<QLineEdit *>();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestAddressView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shownAddress();
    void typingSearchesOnceAfterPause_data();
    void typingSearchesOnceAfterPause();
    void enterSearchesAtOnce();
    void enterSearchesAgain();
    void enterOnHitTakesIt();
    void oneSearchAtATime();
    void hitFillsRegionAndCode();
    void typingAfterHitUnselects();
    void requiredFields_data();
    void requiredFields();
    void saveWaitsForAChange_data();
    void saveWaitsForAChange();
    void withoutLocationTypes();

private:
    AddressView *m_form = nullptr;
};

void TestAddressView::init()
{
    m_form = new AddressView(AddressRecord(), TestData::locationTypes());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestAddressView::cleanup()
{
    delete m_form;
}

void TestAddressView::shownAddress()
{
    const AddressRecord record = TestData::address(QStringLiteral("Москва"), QStringLiteral("Тверская"));
    AddressView form(record, TestData::locationTypes());
    QCOMPARE(form.headerWidget()->title(), QStringLiteral("Edit address"));
    QCOMPARE(form.buttonText(), QStringLiteral("Save"));
    QCOMPARE(value(&form, "fieldLocality").toString(), QStringLiteral("Москва"));
    QCOMPARE(value(&form, "fieldRegion").toString(), QStringLiteral("Москва"));
    QCOMPARE(value(&form, "fieldBuildingType").toString(), QStringLiteral("1"));
    // Saving it as it is would change nothing.
    QVERIFY(!form.isButtonEnabled());
    QCOMPARE(form.address(), record);
    QCOMPARE(static_cast<LineEditInputFieldView *>(field(m_form, "fieldRegion"))->placeholder(),
        QStringLiteral("Will be filled automatically after select the locality"));
}

void TestAddressView::typingSearchesOnceAfterPause_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("searches");

    QTest::newRow("one letter") << "Х" << 0;
    QTest::newRow("two letters") << "Хи" << 1;
    QTest::newRow("a word") << "Химки" << 1;
    QTest::newRow("blanks do not count") << " Х " << 0;
}

void TestAddressView::typingSearchesOnceAfterPause()
{
    QFETCH(QString, typed);
    QFETCH(int, searches);

    QSignalSpy searched(m_form, &AddressView::searchLocalitiesClicked);
    typeLocality(m_form, typed);
    QVERIFY(searched.isEmpty());
    // However late the pause ends under load, it ends in one search.
    if (searches)
        QTRY_COMPARE(searched.count(), searches);
    QTest::qWait(900);
    QCOMPARE(searched.count(), searches);
    if (searches)
        QCOMPARE(searched.first().first().toString(), typed.trimmed());
}

void TestAddressView::enterSearchesAtOnce()
{
    QSignalSpy searched(m_form, &AddressView::searchLocalitiesClicked);
    typeLocality(m_form, QStringLiteral("Хим"));
    QTest::keyClick(field(m_form, "fieldLocality")->findChild<QLineEdit *>(), Qt::Key_Return);
    QCOMPARE(searched.count(), 1);
    QTest::qWait(600);
    QCOMPARE(searched.count(), 1);
}

// After an answer, even an empty one from an error, Enter asks again; not
// once a locality is taken.
void TestAddressView::enterSearchesAgain()
{
    QSignalSpy searched(m_form, &AddressView::searchLocalitiesClicked);
    QLineEdit *edit = field(m_form, "fieldLocality")->findChild<QLineEdit *>();
    typeLocality(m_form, QStringLiteral("Хим"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(searched.count(), 1);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(searched.count(), 1);
    m_form->setLocalities({});
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(searched.count(), 2);
    QCOMPARE(searched.last().first().toString(), QStringLiteral("Хим"));

    m_form->setLocalities(hits);
    QAbstractItemView *popup = edit->completer()->popup();
    QTRY_VERIFY(popup->isVisible());
    popup->setCurrentIndex(edit->completer()->completionModel()->index(0, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(value(m_form, "fieldRegion").toString(), QStringLiteral("Московская область"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(searched.count(), 2);
}

// Enter in the hits takes the one highlighted and asks nothing more: no
// answer comes to drop the hits down again.
void TestAddressView::enterOnHitTakesIt()
{
    QSignalSpy searched(m_form, &AddressView::searchLocalitiesClicked);
    QLineEdit *edit = field(m_form, "fieldLocality")->findChild<QLineEdit *>();
    typeLocality(m_form, QStringLiteral("Хи"));
    QTest::keyClick(edit, Qt::Key_Return);
    m_form->setLocalities(hits);
    QAbstractItemView *popup = edit->completer()->popup();
    QTRY_VERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(value(m_form, "fieldLocality").toString(), QStringLiteral("Химки"));
    QCOMPARE(value(m_form, "fieldRegion").toString(), QStringLiteral("Московская область"));
    QCOMPARE(searched.count(), 1);
    QVERIFY(!m_form->isSearching());
    QVERIFY(!popup->isVisible());
}

// A text typed while a search runs is searched once the answer is in.
void TestAddressView::oneSearchAtATime()
{
    QSignalSpy searched(m_form, &AddressView::searchLocalitiesClicked);
    typeLocality(m_form, QStringLiteral("Хи"));
    QTRY_COMPARE(searched.count(), 1);
    typeLocality(m_form, QStringLiteral("мк"));
    QTest::qWait(700);
    QCOMPARE(searched.count(), 1);
    QVERIFY(m_form->isSearching());
    m_form->setLocalities(hits);
    QCOMPARE(searched.count(), 2);
    QCOMPARE(searched.last().first().toString(), QStringLiteral("Химк"));
    m_form->setLocalities({});
    QCOMPARE(searched.count(), 2);
    QVERIFY(!m_form->isSearching());
}

void TestAddressView::hitFillsRegionAndCode()
{
    typeLocality(m_form, QStringLiteral("Хи"));
    QTRY_VERIFY(m_form->isSearching());
    m_form->setLocalities(hits);
    QCompleter *completer = field(m_form, "fieldLocality")->findChild<QLineEdit *>()->completer();
    QTRY_VERIFY(completer->popup()->isVisible());
    QCOMPARE(completer->completionModel()->rowCount(), 2);
    QCOMPARE(completer->completionModel()->index(0, 0).data().toString(),
        QStringLiteral("Химки, Московская область"));
    QCOMPARE(completer->completionModel()->index(1, 0).data().toString(), QStringLiteral("Москва"));

    QAbstractItemView *popup = completer->popup();
    popup->setCurrentIndex(completer->completionModel()->index(0, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(value(m_form, "fieldLocality").toString(), QStringLiteral("Химки"));
    QCOMPARE(value(m_form, "fieldRegion").toString(), QStringLiteral("Московская область"));
    set(m_form, "fieldStreet", QStringLiteral("Ленина"));
    set(m_form, "fieldBuilding", QStringLiteral("1к2"));
    set(m_form, "fieldBuildingType", QStringLiteral("3"));
    QVERIFY(m_form->isButtonEnabled());
    const AddressRecord address = m_form->address();
    QCOMPARE(address.localityCode, QStringLiteral("50000003000"));
    QCOMPARE(address.region, QStringLiteral("Московская область"));
    QCOMPARE(address.locality, QStringLiteral("Химки"));
    QCOMPARE(address.street, QStringLiteral("Ленина"));
    QCOMPARE(address.house, QStringLiteral("1к2"));
    QCOMPARE(address.locationTypeId, QStringLiteral("3"));
}

void TestAddressView::typingAfterHitUnselects()
{
    const AddressRecord record = TestData::address(QStringLiteral("Москва"), QStringLiteral("Тверская"));
    AddressView form(record, TestData::locationTypes());
    form.show();
    set(&form, "fieldStreet", QStringLiteral("Арбат"));
    QVERIFY(form.isButtonEnabled());
    typeLocality(&form, QStringLiteral("х"));
    QVERIFY(!form.isButtonEnabled());
    QCOMPARE(field(&form, "fieldLocality")->maket()->description(),
        QStringLiteral("Locality is not selected"));
    QVERIFY(value(&form, "fieldRegion").isNull());
    QVERIFY(form.address().localityCode.isEmpty());
}

// A new point's address, filled in as the operator does: every field but
// the region is required, and one left empty is marked.
void TestAddressView::requiredFields_data()
{
    QTest::addColumn<bool>("locality");
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("building");
    QTest::addColumn<QString>("buildingType");
    QTest::addColumn<QString>("marked");

    QTest::newRow("all") << true << "Арбат" << "7" << "2" << "";
    QTest::newRow("no locality") << false << "Арбат" << "7" << "2" << "fieldLocality";
    QTest::newRow("no street") << true << "" << "7" << "2" << "fieldStreet";
    QTest::newRow("no building") << true << "Арбат" << " " << "2" << "fieldBuilding";
    QTest::newRow("no building type") << true << "Арбат" << "7" << "" << "fieldBuildingType";
}

void TestAddressView::requiredFields()
{
    QFETCH(bool, locality);
    QFETCH(QString, street);
    QFETCH(QString, building);
    QFETCH(QString, buildingType);
    QFETCH(QString, marked);

    for (const char *name : { "fieldLocality", "fieldStreet", "fieldBuilding", "fieldBuildingType" })
        QVERIFY2(field(m_form, name)->maket()->required(), name);
    QVERIFY(!field(m_form, "fieldRegion")->maket()->required());
    if (locality) {
        typeLocality(m_form, QStringLiteral("Хи"));
        QTest::keyClick(field(m_form, "fieldLocality")->findChild<QLineEdit *>(), Qt::Key_Return);
        m_form->setLocalities(hits);
        QAbstractItemView *popup
            = field(m_form, "fieldLocality")->findChild<QLineEdit *>()->completer()->popup();
        QTRY_VERIFY(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    }
    set(m_form, "fieldStreet", street);
    set(m_form, "fieldBuilding", building);
    set(m_form, "fieldBuildingType", buildingType.isEmpty() ? QVariant() : QVariant(buildingType));

    QCOMPARE(m_form->isButtonEnabled(), marked.isEmpty());
    for (const char *name : { "fieldLocality", "fieldStreet", "fieldBuilding", "fieldBuildingType" })
        QVERIFY2(field(m_form, name)->maket()->required() == (marked == QLatin1String(name)), name);
    QSignalSpy accepted(m_form, &FormView::accepted);
    m_form->buttonClicked();
    QCOMPARE(accepted.count(), marked.isEmpty() ? 1 : 0);
}

// A listed point's address can be saved once it differs from the one the
// form opened with, and not when it is set back.
void TestAddressView::saveWaitsForAChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("changed");
    QTest::addColumn<QVariant>("setBack");

    QTest::newRow("street") << "fieldStreet" << QVariant("Арбат") << QVariant("Тверская");
    QTest::newRow("building") << "fieldBuilding" << QVariant("7к1") << QVariant("1");
    QTest::newRow("building type") << "fieldBuildingType" << QVariant("3") << QVariant("1");
}

void TestAddressView::saveWaitsForAChange()
{
    QFETCH(QString, name);
    QFETCH(QVariant, changed);
    QFETCH(QVariant, setBack);

    AddressRecord record = TestData::address(QStringLiteral("Москва"), QStringLiteral("Тверская"));
    record.house = QStringLiteral("1");
    AddressView form(record, TestData::locationTypes());
    form.show();
    QVERIFY(!form.isButtonEnabled());
    const QByteArray fieldName = name.toLatin1();
    set(&form, fieldName.constData(), changed);
    QVERIFY(form.isButtonEnabled());
    set(&form, fieldName.constData(), setBack);
    QVERIFY(!form.isButtonEnabled());
    QCOMPARE(form.address(), record);
}

// With no location types to choose from the building type is not asked for.
void TestAddressView::withoutLocationTypes()
{
    AddressView form(TestData::address(QStringLiteral("Москва"), QStringLiteral("Арбат")), {});
    QVERIFY(!enabled(&form, "fieldBuildingType"));
    QCOMPARE(
        static_cast<ComboBoxVariantFieldView *>(field(&form, "fieldBuildingType"))->placeholder(),
        QStringLiteral("Not required"));
    QVERIFY(!field(&form, "fieldBuildingType")->maket()->required());
    set(&form, "fieldStreet", QStringLiteral("Тверская"));
    QVERIFY(form.isButtonEnabled());
    QVERIFY(form.address().locationTypeId.isEmpty());
}

QTEST_MAIN(TestAddressView)
#include "testaddressview.moc"
