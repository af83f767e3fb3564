// The point list, its forms and the main window in the program's look,
// written as pictures for a person to look at and checked at sampled pixels.

#include "gallery.h"
#include "ledgerpanetestdata.h"
#include "typing.h"

#include "panelry/abstractfieldview.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/paginatorwidget.h"
#include "platform/ledgerpane/addressview.h"
#include "platform/ledgerpane/listrowframe.h"
#include "platform/ledgerpane/pointitemlistview.h"
#include "platform/ledgerpane/pointlistview.h"
#include "platform/ledgerpane/pointview.h"
#include "platform/ledgerpane/textcell.h"
#include "platform/ledgerpane/userlistview.h"
#include "platform/ledgerpane/userview.h"
#include "stallwick/core/newmainwindow.h"
#include "stallwick/resources/resources.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

const QColor Accent(0xc9, 0x4d, 0x60);
const QColor Hovered(245, 245, 245);
const QColor RowText(0x36, 0x3f, 0x46);

QList<Locality> moscowHits()
{
    return { Locality { QStringLiteral("77000000000"), QStringLiteral("Москва"),
                 QStringLiteral("Москва") },
        Locality { QStringLiteral("50000004000"), QStringLiteral("Московская область"),
            QStringLiteral("Мытищи") },
        Locality { QStringLiteral("50000003000"), QStringLiteral("Московская область"),
            QStringLiteral("Химки") } };
}

// The view's first form, as announced.
template<class Form> Form *announcedForm(const QSignalSpy &changed)
{
    if (changed.isEmpty())
        return nullptr;
    IView *view = changed.last().first().value<IView *>();
    return view ? qobject_cast<Form *>(view->widget()) : nullptr;
}

} // namespace

class TestLedgerpaneGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pointList();
    void rowTexts_data();
    void rowTexts();
    void pointForm();
    void addressFormWithHits();
    void userForm();
    void mainWindowWithForm();

private:
    std::unique_ptr<LedgerpaneConfigV2> m_config;
    std::unique_ptr<IPointList> m_list;
};

void TestLedgerpaneGallery::initTestCase()
{
    StallwickResources::applyLook();
    m_config = TestData::config();
}

void TestLedgerpaneGallery::init()
{
    m_list = TestData::gallery();
}

void TestLedgerpaneGallery::cleanup()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_list.reset();
}

void TestLedgerpaneGallery::pointList()
{
    PointListView view(false);
    view.setConfig(m_config.get());
    view.setPointList(m_list.get());
    view.resize(1280, 900);
    QVERIFY(Gallery::show(&view, QSize(1280, 900)));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Down);
    QApplication::processEvents();
    const QImage picture = Gallery::shoot(&view);
    QVERIFY(Gallery::save(picture, QStringLiteral("point_list")));

    PointItemListView *first = view.pointRows().first();
    const QRect title = Gallery::placeOf(first->findChild<TextCell *>("labelTitle"), &view);
    QVERIFY(Gallery::countColour(picture, title, Accent, 40) > 10);
}

void TestLedgerpaneGallery::rowTexts_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("title") << QStringLiteral("labelTitle") << Accent;
    for (const char *cell : { "labelNumber", "labelType", "labelAddress", "labelSerial",
             "labelLogin", "labelName", "labelSignatureType" })
        QTest::newRow(cell) << QString::fromLatin1(cell) << RowText;
}

// Every text of a point's row and of its users' rows in the list's own
// size and colour, not in the toolkit's defaults.
void TestLedgerpaneGallery::rowTexts()
{
    QFETCH(QString, cell);
    QFETCH(QColor, colour);
    PointListView view(false);
    view.setConfig(m_config.get());
    view.setPointList(m_list.get());
    QVERIFY(Gallery::show(&view, QSize(1280, 900)));

    auto *text = view.findChild<TextCell *>(cell);
    QVERIFY(text);
    QVERIFY(!text->text().isEmpty());
    QCOMPARE(QFontInfo(text->font()).pixelSize(), 15);
    QCOMPARE(text->palette().color(text->foregroundRole()), colour);
}

void TestLedgerpaneGallery::pointForm()
{
    PointView form(m_list->item(0)->point(), false, m_config.get(), false);
    QVERIFY(Gallery::show(&form, QSize(600, 0)));
    QVERIFY(Gallery::save(Gallery::shoot(&form), QStringLiteral("point_form_edit")));

    StagePoint point;
    PointView create(&point, true, m_config.get(), false);
    QVERIFY(Gallery::show(&create, QSize(600, 0)));
    QVERIFY(Gallery::save(Gallery::shoot(&create), QStringLiteral("point_form_new")));
}

void TestLedgerpaneGallery::addressFormWithHits()
{
    AddressView form(m_list->item(0)->point()->address()->value(), TestData::locationTypes());
    QVERIFY(Gallery::show(&form, QSize(600, 0)));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *locality = form.findChild<AbstractFieldView *>("fieldLocality");
    auto *edit = locality->findChild<QLineEdit *>();
    edit->setFocus();
    edit->clear();
    typeText(edit, QStringLiteral("Мо"));
    QTRY_VERIFY(form.isSearching());
    form.setLocalities(moscowHits());
    QCompleter *completer = edit->completer();
    QTRY_VERIFY(completer->popup()->isVisible());
    QVERIFY(Gallery::save(Gallery::shoot(&form, { completer->popup() }),
        QStringLiteral("address_form_hits")));
    completer->popup()->hide();
}

void TestLedgerpaneGallery::userForm()
{
    const PointType kind = m_config->pointTypes().value(PointType::FenClient);
    StageUser user(m_list->item(2)->point());
    UserView form(&user, true, &kind, false);
    QVERIFY(Gallery::show(&form, QSize(600, 0)));
    QVERIFY(Gallery::save(Gallery::shoot(&form), QStringLiteral("user_form_new")));

    UserView edit(m_list->item(2)->user(0), false, &kind, true);
    QVERIFY(Gallery::show(&edit, QSize(600, 0)));
    QVERIFY(Gallery::save(Gallery::shoot(&edit), QStringLiteral("user_form_lock")));
}

void TestLedgerpaneGallery::mainWindowWithForm()
{
    auto *view = new PointListView(false);
    auto *paginator = new PaginatorWidget(9, { 25, 50 });
    NewMainWindow window(view, paginator);
    view->setConfig(m_config.get());
    view->setPointList(m_list.get());
    paginator->setCount(240);
    paginator->setCurrentPerPage(25);
    paginator->setCurrentPage(0);
    QSignalSpy changed(view->signaler, &LedgerpaneSignaler::viewChanged);
    QObject::connect(view->signaler, &LedgerpaneSignaler::viewChanged, &window,
        [&window](IView *form) { window.setCentralWidget(form ? form->widget() : nullptr, false); });
    QVERIFY(Gallery::show(&window, QSize(1400, 900)));
    QVERIFY(Gallery::save(Gallery::shoot(&window), QStringLiteral("main_window")));

    view->addPoint();
    auto *form = announcedForm<PointView>(changed);
    QVERIFY(form);
    QTRY_VERIFY(form->isVisible());
    QVERIFY(Gallery::save(Gallery::shoot(&window), QStringLiteral("main_window_form")));
}

QTEST_MAIN(TestLedgerpaneGallery)
#include "testledgerpanegallery.moc"
