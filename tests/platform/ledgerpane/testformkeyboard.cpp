// The forms of the point list view at the keyboard alone, inside a window
// as they are shown over the main window: the window keeps the keyboard as a
// form opens, Enter moves from field to field, check boxes and the address
// included, and Enter in the last field saves; Tab goes through the fields
// to the main button.

#include "formdriver.h"
#include "ledgerpanetestdata.h"
#include "platform/ledgerpane/addressview.h"
#include "platform/ledgerpane/pointview.h"
#include "platform/ledgerpane/userview.h"

#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace FormDriver;

namespace {

const PointType allKinds = TestData::kind(PointType::FenClient, 16, false,
    { SignatureType::Capi, SignatureType::RsaSha512, SignatureType::Md5, SignatureType::Sha512,
        SignatureType::Pwd });

QString kindKey(SignatureType::Type type)
{
    return QString::number(int(type));
}

// The field that has the keyboard focus, or the focus widget itself when it
// is not in a field (the main button).
QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        if (qobject_cast<AbstractFieldView *>(widget))
            return widget->objectName();
    }
    return focus ? focus->objectName() : QStringLiteral("nothing");
}

} // namespace

class TestFormKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keysSaveTheForm_data();
    void keysSaveTheForm();
    void shortWindowScrollsTheFields_data();
    void shortWindowScrollsTheFields();

private:
    // The form of the row, filled so that it can be saved.
    FormView *makeForm(const QString &kind);

    std::unique_ptr<IPointList> m_list;
    std::unique_ptr<LedgerpaneConfigV2> m_config;
    std::unique_ptr<StagePoint> m_point;
    std::unique_ptr<StageUser> m_user;
};

void TestFormKeyboard::init()
{
    m_list = TestData::demoList();
    m_config = TestData::config();
    m_point = std::make_unique<StagePoint>();
    m_user = std::make_unique<StageUser>(m_point.get());
}

void TestFormKeyboard::cleanup()
{
    m_user.reset();
    m_point.reset();
    m_list.reset();
}

FormView *TestFormKeyboard::makeForm(const QString &kind)
{
    FormView *form = nullptr;
    if (kind == QLatin1String("new user")) {
        form = new UserView(m_user.get(), true, &allKinds, false);
        set(form, "fieldLogin", QStringLiteral("kassa1"));
        set(form, "fieldName", QStringLiteral("Анна Ли"));
        set(form, "fieldSignatureType", kindKey(SignatureType::Md5));
        set(form, "fieldPassword", QStringLiteral("s3cret"));
    } else if (kind == QLatin1String("listed user")) {
        form = new UserView(m_list->item(0)->user(0), false, &allKinds, false);
        set(form, "fieldName", QStringLiteral("Иван Петрович"));
    } else if (kind.startsWith(QLatin1String("new point"))) {
        m_point->address()->setValue(
            TestData::address(QStringLiteral("Москва"), QStringLiteral("Тверская")));
        form = new PointView(m_point.get(), true, m_config.get(), false);
        set(form, "fieldTitle", QStringLiteral("Киоск"));
        const bool linked = kind == QLatin1String("new point");
        set(form, "fieldType",
            QString::number(int(linked ? PointType::Pos : PointType::FenClient)));
    } else if (kind == QLatin1String("listed point")) {
        form = new PointView(m_list->item(0)->point(), false, m_config.get(), false);
        set(form, "fieldTitle", QStringLiteral("Касса на Арбате"));
    } else {
        form = new AddressView(
            TestData::address(QStringLiteral("Москва"), QStringLiteral("Тверская")),
            TestData::locationTypes());
        set(form, "fieldStreet", QStringLiteral("Арбат"));
    }
    return form;
}

// The fields Enter reaches one by one from the first, ending with "saved"
// when Enter in the last one saves; the fields Tab reaches, then the main
// button and the first field again. Fields switched off or hidden by the
// others (the key and the QR image of a passphrase user, the device link of
// a kind without one) are passed over.
void TestFormKeyboard::keysSaveTheForm_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("enter");
    QTest::addColumn<QStringList>("tab");

    const QStringList newUser { "fieldLogin", "fieldName", "fieldSignatureType", "fieldPassword",
        "fieldConfig", "fieldSmartCard" };
    const QStringList listedUser { "fieldName", "fieldSignatureType", "fieldPassword",
        "fieldActive", "fieldGenerateKey", "fieldConfig", "fieldSmartCard" };
    const QStringList newPoint { "fieldTitle", "fieldType", "fieldAddress", "fieldSerial" };
    const QStringList unlinkedPoint { "fieldTitle", "fieldType", "fieldAddress" };
    const QStringList listedPoint { "fieldTitle", "fieldActive", "fieldAddress", "fieldSerial" };
    const QStringList address { "fieldLocality", "fieldStreet", "fieldBuilding",
        "fieldBuildingType" };
    const auto row = [](const char *name, const QStringList &fields) {
        QTest::newRow(name) << QString::fromLatin1(name) << fields.mid(1) + QStringList { "saved" }
                            << fields.mid(1) + QStringList { "pushButton", fields.first() };
    };
    row("new user", newUser);
    row("listed user", listedUser);
    row("new point", newPoint);
    row("new point without a device link", unlinkedPoint);
    row("listed point", listedPoint);
    row("address", address);
}

void TestFormKeyboard::keysSaveTheForm()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, enter);
    QFETCH(QStringList, tab);

    // The form opens over the main window, which has the keyboard and is
    // switched off under the form.
    QWidget window;
    auto *list = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    list->setEnabled(false);
    FormView *form = makeForm(kind);
    layout->addWidget(form);
    // No window of the form's own parts came and took the keyboard.
    QTest::qWait(100);
    QCOMPARE(QGuiApplication::focusWindow(), window.windowHandle());
    QVERIFY(form->isButtonEnabled());
    QSignalSpy saved(form, &FormView::accepted);

    QStringList reached;
    for (int step = 0; step < tab.size(); ++step) {
        if (step == 0)
            form->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << focusName();
    }
    QCOMPARE(reached, tab);
    QVERIFY(saved.isEmpty());

    reached.clear();
    form->setFocus();
    for (int step = 0; step < enter.size() && saved.isEmpty(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        reached << (saved.isEmpty() ? focusName() : QStringLiteral("saved"));
    }
    QCOMPARE(reached, enter);
    QCOMPARE(saved.count(), 1);
}

void TestFormKeyboard::shortWindowScrollsTheFields_data()
{
    keysSaveTheForm_data();
}

// In a window shorter than the form every field keeps its height, and the
// field Enter moves to is scrolled into view.
void TestFormKeyboard::shortWindowScrollsTheFields()
{
    QFETCH(QStringList, enter);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    FormView *form = makeForm(QString::fromLatin1(QTest::currentDataTag()));
    layout->addWidget(form);
    window.resize(form->sizeHint().width(), form->sizeHint().height() * 2 / 3);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(form->height() < form->sizeHint().height());

    const auto fields = form->findChildren<AbstractFieldView *>();
    for (AbstractFieldView *field : fields) {
        if (field->isVisibleTo(form))
            QVERIFY2(field->height() >= field->sizeHint().height(), qPrintable(field->objectName()));
    }
    form->setFocus();
    for (const QString &name : enter.mid(0, enter.size() - 1)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focusName(), name);
        QWidget *field = form->findChild<AbstractFieldView *>(name);
        QCOMPARE(field->visibleRegion().boundingRect(), field->rect());
    }
}

QTEST_MAIN(TestFormKeyboard)
#include "testformkeyboard.moc"
