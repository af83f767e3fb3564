// The point list, its forms and the main window in the program's look,
// written as pictures for a person to look at and checked at sampled pixels.

#include "gallery.h"
#include "ledgerpanetestdata.h"
#include "typing.h"

#include "panelry/abstractfieldview.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/paginatorwidget.h"
#include "panelry/placeholderpainter.h"
#include "platform/ledgerpane/addressview.h"
#include "platform/ledgerpane/listrowframe.h"
#include "platform/ledgerpane/pointitemlistview.h"
#include "platform/ledgerpane/pointlistview.h"
#include "platform/ledgerpane/pointview.h"
#include "platform/ledgerpane/textcell.h"
#include "platform/ledgerpane/userlistview.h"
#include "platform/ledgerpane/userview.h"
#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/resources/resources.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTranslator>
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

// What is wrong with the paginator's layout as shown: a button or label
// narrower than its text needs, outside the bar, or over another one.
QString paginatorLayoutFault(const PaginatorWidget *paginator)
{
    QList<const QWidget *> controls;
    for (const QWidget *control : paginator->findChildren<QWidget *>()) {
        if ((qobject_cast<const QPushButton *>(control) || qobject_cast<const QLabel *>(control))
            && control->isVisibleTo(paginator))
            controls.append(control);
    }
    for (int i = 0; i < controls.size(); ++i) {
        const QWidget *control = controls.at(i);
        const QRect place(control->mapTo(paginator, QPoint()), control->size());
        const QString name = control->property("text").toString();
        if (place.width() < control->sizeHint().width())
            return QStringLiteral("\"%1\" is narrower than its text").arg(name);
        if (!paginator->rect().contains(place))
            return QStringLiteral("\"%1\" lies outside the bar").arg(name);
        for (int j = 0; j < i; ++j) {
            const QWidget *other = controls.at(j);
            if (place.intersects(QRect(other->mapTo(paginator, QPoint()), other->size())))
                return QStringLiteral("\"%1\" lies over \"%2\"")
                    .arg(name, other->property("text").toString());
        }
    }
    return QString();
}

// A paginator with every page button, the navigation and the per-page bar
// shown.
PaginatorWidget *fullPaginator()
{
    auto *paginator = new PaginatorWidget(9, { 25, 50 });
    paginator->setCurrentPerPage(25);
    paginator->setCount(300);
    paginator->setCurrentPage(0);
    return paginator;
}

void addLanguageRows()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("Russian") << QStringLiteral("ru");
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
    void pointFormWithAddress();
    void addressFormNew_data();
    void addressFormNew();
    void addressFormWithHits();
    void userForm();
    void mainWindowWithForm();
    void paginatorAtItsNarrowest_data();
    void paginatorAtItsNarrowest();
    void mainWindowFillsScreen_data();
    void mainWindowFillsScreen();

private:
    // Installs the compiled-in translation of the language for the current
    // test function ("en" needs none).
    bool translateInto(const QString &language);

    QTranslator m_translator;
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
    QCoreApplication::removeTranslator(&m_translator);
}

bool TestLedgerpaneGallery::translateInto(const QString &language)
{
    if (language == QLatin1String("en"))
        return true;
    return m_translator.load(language, QStringLiteral(":/language"))
        && QCoreApplication::installTranslator(&m_translator);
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

// An address set on a new point takes the room the empty field had, and a
// long one stops short of the edit button.
void TestLedgerpaneGallery::pointFormWithAddress()
{
    StagePoint point;
    PointView form(&point, true, m_config.get(), false);
    QVERIFY(Gallery::show(&form, QSize(600, 0)));
    const QSize empty = form.sizeHint();
    AddressRecord address = TestData::address(QStringLiteral("Набережные Челны"),
        QStringLiteral("проспект Набережночелнинский, строение 3"));
    address.region = QStringLiteral("Республика Татарстан");
    address.house = QStringLiteral("127к2");
    form.setAddress(address);
    QApplication::processEvents();
    QVERIFY(Gallery::save(Gallery::shoot(&form), QStringLiteral("point_form_new_address")));
    QCOMPARE(form.sizeHint(), empty);

    auto *field = form.findChild<AbstractFieldView *>(QStringLiteral("fieldAddress"));
    auto *text = field->findChild<QFrame *>(QStringLiteral("LabelFieldView"))->findChild<QLabel *>();
    auto *edit = field->findChild<QToolButton *>(QStringLiteral("toolButtonEdit"));
    QVERIFY(text && edit);
    const QRect textPlace = Gallery::placeOf(text, &form);
    const QRect editPlace = Gallery::placeOf(edit, &form);
    QVERIFY2(textPlace.right() + 8 <= editPlace.left(),
        qPrintable(QStringLiteral("text ends at %1, the button starts at %2")
                       .arg(textPlace.right())
                       .arg(editPlace.left())));
    QVERIFY(textPlace.right() < form.width());
    QVERIFY(text->toolTip().contains(QStringLiteral("Набережночелнинский")));
}

void TestLedgerpaneGallery::addressFormNew_data()
{
    addLanguageRows();
}

// A new point's address at the size the main window gives it: every field
// asked for is marked, and the region's placeholder is read whole.
void TestLedgerpaneGallery::addressFormNew()
{
    QFETCH(QString, language);
    QVERIFY(translateInto(language));
    AddressView form(AddressRecord(), TestData::locationTypes());
    QVERIFY(Gallery::show(&form));
    QVERIFY(Gallery::save(Gallery::shoot(&form), QStringLiteral("address_form_new_") + language));
    auto *region = form.findChild<LineEditInputFieldView *>(QStringLiteral("fieldRegion"));
    auto *edit = region->findChild<QLineEdit *>();
    QVERIFY(edit);
    QVERIFY(placeholderFits(edit, region->placeholder()));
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
    // The suggestions, a window of their own, read as the field does.
    const QFontInfo suggested(completer->popup()->font());
    const QFontInfo typed(edit->font());
    completer->popup()->hide();
    QCOMPARE(suggested.family(), typed.family());
    QCOMPARE(suggested.pixelSize(), typed.pixelSize());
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

void TestLedgerpaneGallery::paginatorAtItsNarrowest_data()
{
    addLanguageRows();
}

// Alone and asked to be narrow, the bar keeps the width its buttons and
// texts need.
void TestLedgerpaneGallery::paginatorAtItsNarrowest()
{
    QFETCH(QString, language);
    QVERIFY(translateInto(language));
    PaginatorWidget *paginator = fullPaginator();
    paginator->resize(200, 40);
    QVERIFY(Gallery::show(paginator));
    paginator->resize(200, 40);
    QApplication::processEvents();
    const QString fault = paginatorLayoutFault(paginator);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(Gallery::save(
        Gallery::shoot(paginator), QStringLiteral("paginator_narrowest_") + language));
}

void TestLedgerpaneGallery::mainWindowFillsScreen_data()
{
    addLanguageRows();
}

// Shown as the session shows it, the main window covers its screen's
// available area, also where no window manager maximizes it; on a screen
// smaller than its layout needs (offscreen's 800 x 600) it keeps that size
// and the paginator is laid out whole instead of squeezed.
void TestLedgerpaneGallery::mainWindowFillsScreen()
{
    QFETCH(QString, language);
    QVERIFY(translateInto(language));
    auto *view = new PointListView(false);
    PaginatorWidget *paginator = fullPaginator();
    NewMainWindow window(view, paginator);
    view->setConfig(m_config.get());
    view->setPointList(m_list.get());
    window.showMaximizedOnScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    const QRect available = window.screen()->availableGeometry();
    const QSize needed = window.minimumSizeHint();
    QVERIFY2(window.frameGeometry().contains(available),
        qPrintable(QStringLiteral("the window lies at %1,%2 %3x%4 on a screen area of %5x%6")
                       .arg(window.x()).arg(window.y()).arg(window.width())
                       .arg(window.height()).arg(available.width()).arg(available.height())));
    const QString fault = paginatorLayoutFault(paginator);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(window.width() >= needed.width() && window.height() >= needed.height());
    QCOMPARE(window.isMaximized(),
        available.width() >= needed.width() && available.height() >= needed.height());
    QVERIFY(Gallery::save(
        Gallery::shoot(&window), QStringLiteral("main_window_on_screen_") + language));
}

QTEST_MAIN(TestLedgerpaneGallery)
#include "testledgerpanegallery.moc"
