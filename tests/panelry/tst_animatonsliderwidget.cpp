/*
 * Tests the overlay that shows one panel at a time over a host window. Each case gets a fresh
 * 640x480 host and a full-size overlay from init, passes panels to setWidget, and checks
 * visibility, parenting and centring once the animations end. Opening an empty overlay zooms the
 * panel in. Passing a different panel swaps it at once, and passing null zooms out and then hides
 * the overlay. The bool given with a call decides whether the panel being removed is deleted or
 * kept hidden, and the QTRY_ macros spin the event loop so timer-driven animations can finish.
 */
#include "panelry/animatonsliderwidget.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

namespace {

// The fixed 200x120 size makes the panel's centre predictable: centred in the 640x480 overlay it
// sits at (220,180), so both centres come out as (319,239).
QLabel *makePanel(const QString &text)
{
    auto *panel = new QLabel(text);
    panel->setFixedSize(200, 120);
    return panel;
}

// A removed panel is either kept hidden or deleted.
void addRemovalRows()
{
    // Both removal tests run once with a kept panel and once with a deleted one.
    QTest::addColumn<bool>("deleteOnRemove");
    QTest::newRow("kept") << false;
    QTest::newRow("deleted") << true;
}

} // namespace

class TestAnimatonSliderWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openShowsThePanelCentred();
    void changeSwapsAtOnce_data();
    void changeSwapsAtOnce();
    void closeHidesTheOverlayAfterZoomOut_data();
    void closeHidesTheOverlayAfterZoomOut();
    void samePanelAgainChangesNothing();
    void panelDeletedElsewhereIsForgotten();
    void nullWithoutPanelDoesNothing();
    void onlyForceCloseCloses();

private:
    // Top-level window, rebuilt for every test so no state leaks between cases.
    QWidget *m_host = nullptr;
    // Child of m_host, so deleting the host in cleanup deletes the overlay as well.
    AnimatonSliderWidget *m_overlay = nullptr;
};

void TestAnimatonSliderWidget::init()
{
    m_host = new QWidget;
    m_host->resize(640, 480);
    m_host->show();
    // The host must be exposed before grab() can return a real picture for the overlay's backdrop.
    QVERIFY(QTest::qWaitForWindowExposed(m_host));
    m_overlay = new AnimatonSliderWidget(m_host);
    m_overlay->setBackground(m_host->grab());
    // The overlay covers the whole host, which makes its rect() the frame the panels are centred
    // in.
    m_overlay->setFixedSize(m_host->size());
    m_overlay->show();
}

void TestAnimatonSliderWidget::cleanup()
{
    // Deleting the host also deletes the overlay and any panel still parented to the overlay.
    delete m_host;
    m_host = nullptr;
}

void TestAnimatonSliderWidget::openShowsThePanelCentred()
{
    QLabel *panel = makePanel(QStringLiteral("first"));
    m_overlay->setWidget(panel, false);

    // The live panel waits behind its zooming picture, already in place.
    QVERIFY(panel->isHidden());
    // The panel is already reparented and centred while hidden, so the zoom-in ends exactly where
    // the live panel appears.
    QCOMPARE(panel->parentWidget(), m_overlay);
    QCOMPARE(panel->geometry().center(), m_overlay->rect().center());
    // Polls until the zoom-in finishes and the live panel takes the place of its picture.
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(panel->geometry().center(), m_overlay->rect().center());
    QVERIFY(m_overlay->isVisible());
}

void TestAnimatonSliderWidget::changeSwapsAtOnce_data()
{
    addRemovalRows();
}

void TestAnimatonSliderWidget::changeSwapsAtOnce()
{
    QFETCH(bool, deleteOnRemove);
    // QPointer lets the test tell whether the overlay deleted the first panel.
    QPointer<QLabel> first = makePanel(QStringLiteral("first"));
    QLabel *second = makePanel(QStringLiteral("second"));
    m_overlay->setWidget(first, false);
    QTRY_VERIFY(first->isVisible());

    m_overlay->setWidget(second, deleteOnRemove);
    // No QTRY here: a swap shows the new panel immediately, without waiting for an animation.
    QVERIFY(second->isVisible());
    QCOMPARE(second->geometry().center(), m_overlay->rect().center());

    // A removed panel may be queued for deferred deletion, so those events are flushed before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(first.isNull(), deleteOnRemove);
    if (!deleteOnRemove) {
        QVERIFY(first->isHidden());
        delete first;
    }
}

void TestAnimatonSliderWidget::closeHidesTheOverlayAfterZoomOut_data()
{
    addRemovalRows();
}

void TestAnimatonSliderWidget::closeHidesTheOverlayAfterZoomOut()
{
    QFETCH(bool, deleteOnRemove);
    QPointer<QLabel> panel = makePanel(QStringLiteral("first"));
    m_overlay->setWidget(panel, false);
    QTRY_VERIFY(panel->isVisible());

    // Null starts the zoom-out. The overlay stays visible until the zoom-out ends and only then
    // hides.
    m_overlay->setWidget(nullptr, deleteOnRemove);
    QVERIFY(m_overlay->isVisible());
    QTRY_VERIFY(m_overlay->isHidden());
    QCOMPARE(panel.isNull(), deleteOnRemove);
    if (panel) {
        QVERIFY(panel->isHidden());
        // A kept panel can be shown again.
        m_overlay->show();
        m_overlay->setWidget(panel, true);
        QTRY_VERIFY(panel->isVisible());
    }
}

void TestAnimatonSliderWidget::samePanelAgainChangesNothing()
{
    QPointer<QLabel> panel = makePanel(QStringLiteral("first"));
    m_overlay->setWidget(panel, true);
    QTRY_VERIFY(panel->isVisible());

    // Handing over the panel that is already showing, even with the delete flag set, must neither
    // delete it nor hide it.
    m_overlay->setWidget(panel, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
}

void TestAnimatonSliderWidget::panelDeletedElsewhereIsForgotten()
{
    QLabel *panel = makePanel(QStringLiteral("first"));
    m_overlay->setWidget(panel, false);
    QTRY_VERIFY(panel->isVisible());
    // The current panel is deleted behind the overlay's back, so the overlay has to stop referring
    // to it.
    delete panel;

    // Nothing is left to close; the next panel opens afresh.
    m_overlay->setWidget(nullptr, false);
    QVERIFY(m_overlay->isVisible());
    QLabel *next = makePanel(QStringLiteral("next"));
    m_overlay->setWidget(next, false);
    // The next panel goes through the full zoom-in, just as on a first open.
    QVERIFY(next->isHidden());
    QTRY_VERIFY(next->isVisible());
}

void TestAnimatonSliderWidget::nullWithoutPanelDoesNothing()
{
    m_overlay->setWidget(nullptr, true);
    // Gives any timer 50 ms to fire before the check that nothing closed the overlay.
    QTest::qWait(50);
    QVERIFY(m_overlay->isVisible());
}

void TestAnimatonSliderWidget::onlyForceCloseCloses()
{
    // A plain close is refused. Only forceClose hides the overlay, and the refusal holds again
    // after it is re-shown.
    m_overlay->close();
    QVERIFY(m_overlay->isVisible());
    m_overlay->forceClose();
    QVERIFY(m_overlay->isHidden());
    m_overlay->show();
    m_overlay->close();
    QVERIFY(m_overlay->isVisible());
}

QTEST_MAIN(TestAnimatonSliderWidget)
#include "tst_animatonsliderwidget.moc"
