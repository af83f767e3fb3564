#include "markingtranslator.h"
#include "panelry/paginatorwidget.h"
#include "platform/data/pointlist.h"
#include "platform/ledgerpane/pointlistview.h"
#include "platform/ledgerpane/pointview.h"
#include "stallwick/core/session/newmainwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QShortcut>
#include <QToolButton>
#include <QtTest>

namespace {

// What one step does to the window; the overlay state is set up before.
enum class Overlay { Never, Open, Closed };

} // namespace

Q_DECLARE_METATYPE(Overlay)

class TestNewMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layoutAndTexts();
    void keys_data();
    void keys();
    void clearButtonSearchesEmptyText();
    void enterSendsTextWithBlanks();
    void headerIsOffUnderOverlay();
    void buttonsVisibility();
    void resizeRecoversWithNewPicture();
    void resizedOverlaySettlesOnAFreshPicture();
    void resizeWhileClosing_data();
    void resizeWhileClosing();
    void closingOverlayFocusesList();
    void textsFollowLanguage();
    void formInOverlayIsDeletedOnce_data();
    void formInOverlayIsDeletedOnce();

private:
    void openOverlay();
    void closeOverlay();
    QLineEdit *search() const;

    NewMainWindow *m_window = nullptr;
    QFrame *m_content = nullptr;
    PaginatorWidget *m_paginator = nullptr;
    QPointer<QLabel> m_panel;
};

void TestNewMainWindow::init()
{
    m_content = new QFrame;
    m_content->setObjectName(QStringLiteral("content"));
    m_content->setFocusPolicy(Qt::StrongFocus);
    m_paginator = new PaginatorWidget(9, { 25, 50 });
    m_paginator->setCount(100);
    m_paginator->setCurrentPerPage(25);
    m_paginator->setCurrentPage(1);
    m_window = new NewMainWindow(m_content, m_paginator);
    m_window->setStyleSheet(QStringLiteral("#NewMainWindow { background: white; }"));
    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_panel = new QLabel(QStringLiteral("panel"));
    m_panel->setFixedSize(200, 100);
}

void TestNewMainWindow::cleanup()
{
    delete m_window;
    delete m_panel.data();
}

QLineEdit *TestNewMainWindow::search() const
{
    return m_window->findChild<QLineEdit *>(QStringLiteral("lineEditSearch"));
}

void TestNewMainWindow::openOverlay()
{
    m_window->setCentralWidget(m_panel, false);
    QTRY_VERIFY(m_panel->isVisible());
}

void TestNewMainWindow::closeOverlay()
{
    m_window->setCentralWidget(nullptr, false);
    auto *overlay = m_window->findChild<QWidget *>(QStringLiteral("AnimatonSliderWidget"));
    QTRY_VERIFY(!overlay->isVisible());
}

void TestNewMainWindow::layoutAndTexts()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("NewMainWindow"));
    QCOMPARE(m_content->parentWidget()->objectName(), QStringLiteral("frameContent"));
    QCOMPARE(m_paginator->parentWidget()->objectName(), QStringLiteral("frameBottom"));
    QCOMPARE(m_paginator->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(search()->placeholderText(), QStringLiteral("Point title, point id"));
    auto *add = m_window->findChild<QPushButton *>(QStringLiteral("pushButtonAddPoint"));
    QCOMPARE(add->text(), QStringLiteral("Create point"));
    auto *card = m_window->findChild<QToolButton *>(QStringLiteral("toolButtonOpenSmartCard"));
    QCOMPARE(card->toolTip(), QStringLiteral("Open smar-card form"));
    auto *settings = m_window->findChild<QPushButton *>(QStringLiteral("pushButtonOpenSettings"));
    QCOMPARE(settings->toolTip(), QStringLiteral("Open settings form"));
    QCOMPARE(m_window->findChildren<QShortcut *>().size(), 5);
    m_content->setFocus();
    QTest::keyClick(m_content, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), search());
}

// Each key is pressed in the list state, under an open overlay, and once the
// overlay has closed again: under the overlay nothing happens.
void TestNewMainWindow::keys_data()
{
    QTest::addColumn<Overlay>("overlay");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("addPoints");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");

    const int ctrl = Qt::ControlModifier;
    for (Overlay overlay : { Overlay::Never, Overlay::Open, Overlay::Closed }) {
        const bool on = overlay != Overlay::Open;
        const char *state = overlay == Overlay::Never ? "list"
            : overlay == Overlay::Open                ? "overlay"
                                                      : "after overlay";
        const auto row = [&](const char *name) {
            return &(QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(state, name)))
                << overlay);
        };
        // The search box keeps Ctrl+Left and Ctrl+Right for itself (word
        // steps); the pages turn from the list.
        const QString list = QStringLiteral("content");
        const QString box = QStringLiteral("lineEditSearch");
        *row("ctrl+n") << list << QString() << int(Qt::Key_N) << ctrl << (on ? 1 : 0) << QString()
                       << QString() << -1;
        *row("ctrl+f") << list << QString() << int(Qt::Key_F) << ctrl << 0
                       << (on ? QStringLiteral("lineEditSearch") : QString()) << QString() << -1;
        *row("ctrl+left") << list << QString() << int(Qt::Key_Left) << ctrl << 0 << QString()
                          << QString() << (on ? 0 : -1);
        *row("ctrl+right") << list << QString() << int(Qt::Key_Right) << ctrl << 0 << QString()
                           << QString() << (on ? 2 : -1);
        *row("esc clears the text") << box << QStringLiteral("abc") << int(Qt::Key_Escape) << 0 << 0
                                    << QString() << (on ? QString() : QStringLiteral("abc"))
                                    << -1;
        *row("esc on empty text focuses the list")
            << box << QString() << int(Qt::Key_Escape) << 0 << 0
            << (on ? QStringLiteral("content") : QString()) << QString() << -1;
    }
}

void TestNewMainWindow::keys()
{
    QFETCH(Overlay, overlay);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, addPoints);
    QFETCH(QString, focus);
    QFETCH(QString, text);
    QFETCH(int, page);

    QTest::keyClicks(search(), typed);
    QWidget *startWidget = m_window->findChild<QWidget *>(start);
    startWidget->setFocus();
    if (overlay != Overlay::Never)
        openOverlay();
    if (overlay == Overlay::Closed) {
        closeOverlay();
        startWidget->setFocus();
    }
    QSignalSpy added(m_window, &NewMainWindow::addPointClicked);
    QSignalSpy searched(m_window, &NewMainWindow::searchClicked);
    QSignalSpy pages(m_paginator, &PaginatorWidget::pageClicked);
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window;

    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(added.count(), addPoints);
    QCOMPARE(searched.count(), 0);
    QCOMPARE(search()->text(), text);
    QCOMPARE(m_window->findChild<QToolButton *>(QStringLiteral("toolButtonClearSearch"))
                 ->isVisibleTo(m_window),
        !text.isEmpty());
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(pages.isEmpty() ? -1 : pages.first().first().toInt(), page);
}

void TestNewMainWindow::clearButtonSearchesEmptyText()
{
    QTest::keyClicks(search(), QStringLiteral("abc"));
    QSignalSpy searched(m_window, &NewMainWindow::searchClicked);
    auto *clear = m_window->findChild<QToolButton *>(QStringLiteral("toolButtonClearSearch"));
    QVERIFY(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(searched.count(), 1);
    QCOMPARE(searched.first().first().toString(), QString());
    QVERIFY(search()->text().isEmpty());
    QVERIFY(!clear->isVisible());
}

void TestNewMainWindow::enterSendsTextWithBlanks()
{
    QSignalSpy searched(m_window, &NewMainWindow::searchClicked);
    QTest::keyClicks(search(), QStringLiteral("  42 "));
    QTest::keyClick(search(), Qt::Key_Return);
    QCOMPARE(searched.count(), 1);
    QCOMPARE(searched.first().first().toString(), QStringLiteral("  42 "));
    QCOMPARE(m_window->searchText(), QStringLiteral("  42 "));
}

void TestNewMainWindow::headerIsOffUnderOverlay()
{
    const QStringList frames { QStringLiteral("frameHeader"), QStringLiteral("frameContent"),
        QStringLiteral("frameBottom") };
    openOverlay();
    for (const QString &name : frames)
        QVERIFY2(!m_window->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    for (QShortcut *shortcut : m_window->findChildren<QShortcut *>())
        QVERIFY(!shortcut->isEnabled());
    closeOverlay();
    for (const QString &name : frames)
        QVERIFY2(m_window->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    for (QShortcut *shortcut : m_window->findChildren<QShortcut *>())
        QVERIFY(shortcut->isEnabled());
}

void TestNewMainWindow::buttonsVisibility()
{
    auto *settings = m_window->findChild<QPushButton *>(QStringLiteral("pushButtonOpenSettings"));
    auto *card = m_window->findChild<QToolButton *>(QStringLiteral("toolButtonOpenSmartCard"));
    QVERIFY(!settings->isVisible());
    QVERIFY(card->isVisible());
    m_window->setSmartCardButtonVisible(false);
    QVERIFY(!card->isVisible());
    m_window->setSmartCardButtonVisible(true);
    QVERIFY(card->isVisible());
    QVERIFY(!settings->isVisible());

    QSignalSpy smartCard(m_window, &NewMainWindow::openSmartCardClicked);
    QTest::mouseClick(card, Qt::LeftButton);
    QCOMPARE(smartCard.count(), 1);
}

// A larger window is covered whole by a new picture: its corners show the
// window's white, dimmed, not the old picture's empty edge.
void TestNewMainWindow::resizeRecoversWithNewPicture()
{
    openOverlay();
    auto *overlay = m_window->findChild<QWidget *>(QStringLiteral("AnimatonSliderWidget"));
    QCOMPARE(overlay->size(), m_window->size());
    // White under the dimming; an edge without picture would be dark.
    const auto lit = [](const QColor &colour) { return colour.lightness() > 100; };
    QVERIFY(lit(overlay->grab().toImage().pixelColor(2, 2)));

    m_window->resize(1000, 700);
    QTRY_COMPARE(m_window->size(), QSize(1000, 700));
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->size(), QSize(1000, 700));
    const QImage after = overlay->grab().toImage();
    QVERIFY(lit(after.pixelColor(2, 2)));
    QVERIFY(lit(after.pixelColor(after.width() - 3, after.height() - 3)));
    QVERIFY(m_panel->isVisible());
}

// While the window is resized the overlay may stretch the picture it has;
// once the size stays put, it shows what an overlay opened at that size
// shows, and the keyboard is still in the form.
void TestNewMainWindow::resizedOverlaySettlesOnAFreshPicture()
{
    auto *overlay = m_window->findChild<QWidget *>(QStringLiteral("AnimatonSliderWidget"));
    QLineEdit form;
    form.setFixedSize(200, 30);
    const auto open = [this, &form] {
        m_window->setCentralWidget(&form, false);
        QTRY_VERIFY(form.isVisible());
    };
    m_window->resize(1000, 700);
    QTRY_COMPARE(m_window->size(), QSize(1000, 700));
    open();
    const QImage fresh = overlay->grab().toImage();
    closeOverlay();
    m_window->resize(800, 600);
    QTRY_COMPARE(m_window->size(), QSize(800, 600));
    open();
    QVERIFY(form.hasFocus());

    m_window->resize(1000, 700);
    QTRY_COMPARE(overlay->grab().toImage(), fresh);
    QVERIFY(form.hasFocus());
    closeOverlay();
}

// A window manager may resize the window at any moment of the overlay's
// closing animation (450 ms), before or after the resize has settled
// (150 ms). Whenever it comes, the window after the close is the one a
// window of that size without any overlay shows: list, header and paginator
// on and shown, the shortcuts working.
void TestNewMainWindow::resizeWhileClosing_data()
{
    QTest::addColumn<int>("remainingMs");
    QTest::newRow("as the close starts") << 450;
    QTest::newRow("midway, settled before the end") << 250;
    QTest::newRow("near the end, settled after it") << 40;
}

void TestNewMainWindow::resizeWhileClosing()
{
    QFETCH(int, remainingMs);

    const QSize maximised(1000, 700);
    m_window->resize(maximised);
    QTRY_COMPARE(m_window->size(), maximised);
    m_content->setFocus();
    const QImage neverCovered = m_window->grab().toImage();
    m_window->resize(800, 600);
    QTRY_COMPARE(m_window->size(), QSize(800, 600));

    openOverlay();
    auto *overlay = m_window->findChild<QWidget *>(QStringLiteral("AnimatonSliderWidget"));
    auto *animation = overlay->findChild<QSequentialAnimationGroup *>();
    m_window->setCentralWidget(nullptr, false);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    // The close runs backwards: its time is what is left of it.
    animation->pause();
    animation->setCurrentTime(remainingMs);
    m_window->resize(maximised);
    QTRY_COMPARE(m_window->size(), maximised);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->size(), maximised);
    animation->resume();
    QTRY_VERIFY(!overlay->isVisible());
    // Past the settling of the resize, whichever came last.
    QTest::qWait(300);

    for (const char *name : { "frameHeader", "frameContent", "frameBottom" }) {
        auto *frame = m_window->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(frame->isEnabled() && frame->isVisible(), name);
    }
    for (QShortcut *shortcut : m_window->findChildren<QShortcut *>())
        QVERIFY2(shortcut->isEnabled(), qPrintable(shortcut->key().toString()));
    QSignalSpy added(m_window, &NewMainWindow::addPointClicked);
    QTest::keyClick(m_content, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(added.count(), 1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_content));
    QCOMPARE(m_window->grab().toImage(), neverCovered);
}

void TestNewMainWindow::closingOverlayFocusesList()
{
    search()->setFocus();
    openOverlay();
    closeOverlay();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_content));
}

void TestNewMainWindow::textsFollowLanguage()
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::processEvents();
    QCOMPARE(search()->placeholderText(), QStringLiteral("NewMainWindow|Point title, point id"));
    QCOMPARE(m_window->findChild<QPushButton *>(QStringLiteral("pushButtonAddPoint"))->text(),
        QStringLiteral("NewMainWindow|Create point"));
    QCOMPARE(m_window->findChild<QToolButton *>(QStringLiteral("toolButtonOpenSmartCard"))
                 ->toolTip(),
        QStringLiteral("NewMainWindow|Open smar-card form"));
    QCOMPARE(m_window->findChild<QPushButton *>(QStringLiteral("pushButtonOpenSettings"))
                 ->toolTip(),
        QStringLiteral("NewMainWindow|Open settings form"));
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    QCOMPARE(search()->placeholderText(), QStringLiteral("Point title, point id"));
}

// The overlay takes a shown form into the window; whichever goes first, the
// window with the overlay or the view with its forms, the form is deleted
// once.
void TestNewMainWindow::formInOverlayIsDeletedOnce_data()
{
    QTest::addColumn<bool>("closedFirst");
    QTest::newRow("window deleted with the form shown") << false;
    QTest::newRow("form closed, then the window") << true;
}

void TestNewMainWindow::formInOverlayIsDeletedOnce()
{
    QFETCH(bool, closedFirst);

    PointTypeMap kinds;
    PointType gate;
    gate.type = PointType::Gate;
    kinds.insert(PointType::Gate, gate);
    LedgerpaneConfigV2 config(kinds, {});
    PointList list;
    auto *view = new PointListView(false);
    view->setConfig(&config);
    view->setPointList(&list);
    auto *window = new NewMainWindow(view, new PaginatorWidget(9, { 25, 50 }));
    connect(view->signaler, &LedgerpaneSignaler::viewChanged, window,
        [window](IView *form) { window->setCentralWidget(form ? form->widget() : nullptr, false); });
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSignalSpy changed(view->signaler, &LedgerpaneSignaler::viewChanged);
    view->addPoint();
    QPointer<QWidget> form = changed.last().first().value<IView *>()->widget();
    QTRY_VERIFY(form && form->isVisible());
    QVERIFY(window->isAncestorOf(form));
    if (closedFirst) {
        emit static_cast<NewBaseWidget *>(form.data())->closeClicked();
        QTRY_VERIFY(!form);
    }
    delete window;
    QVERIFY(!form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestNewMainWindow)
#include "testnewmainwindow.moc"
