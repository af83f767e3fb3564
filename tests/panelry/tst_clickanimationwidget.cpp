/*
 * Tests the click-animated wrapper by watching its layout's content margins. At rest the margins
 * are 10 on every side. A press animates them out to 20 horizontally and 14 vertically and hides
 * the content. Release springs them back, overshooting below 10 before settling, and emits clicked
 * only when the release lands inside the widget. A release that arrives before the press animation
 * ends is held and acted on after it. Mouse events are sent straight to the widget with sendEvent,
 * so no real pointer or window focus is involved.
 */
#include "panelry/clickanimationwidget.h"

#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records the content margins at every repaint of the animated frame.
class MarginRecorder : public QObject
{
public:
    // Installs itself as the watched widget's event filter, so every paint of that widget is
    // sampled.
    explicit MarginRecorder(QWidget *watched) : m_watched(watched)
    {
        watched->installEventFilter(this);
    }

    // Left and top margins in paint order, one entry per repaint.
    QList<int> left;
    QList<int> top;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Samples only on Paint, which gives one reading per animation frame the widget actually
        // drew.
        if (event->type() == QEvent::Paint) {
            const QMargins margins = m_watched->layout()->contentsMargins();
            left << margins.left();
            top << margins.top();
        }
        // Returning false lets the paint go ahead unchanged.
        return false;
    }

private:
    QWidget *m_watched;
};

QMargins marginsOf(QWidget *widget)
{
    return widget->layout()->contentsMargins();
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &position)
{
    // A press reports the left button as held. A release reports no buttons held, as a real
    // release does once the button is up.
    QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton,
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestClickAnimationWidget : public QObject
{
    Q_OBJECT

private slots:
    void pressShrinksAndReleaseSpringsBack_data();
    void pressShrinksAndReleaseSpringsBack();
    void releaseBeforePressEndsIsRemembered();
    void zeroWidthIsNotScaled();
};

void TestClickAnimationWidget::pressShrinksAndReleaseSpringsBack_data()
{
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("clicks");
    QTest::newRow("inside") << QPoint(50, 20) << 1;
    // (99,39) is the last pixel inside the 100x40 geometry, so the release still counts as a
    // click. (150,20) lies outside it.
    QTest::newRow("bottom right edge") << QPoint(99, 39) << 1;
    QTest::newRow("outside") << QPoint(150, 20) << 0;
}

void TestClickAnimationWidget::pressShrinksAndReleaseSpringsBack()
{
    QFETCH(QPoint, releaseAt);
    QWidget host;
    auto *content = new QLabel(QStringLiteral("Press"));
    auto *button = new ClickAnimationWidget(content, &host);
    button->setGeometry(0, 0, 100, 40);
    host.resize(200, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy clicked(button, &ClickAnimationWidget::clicked);
    // Attached after the window is exposed, so the recorded frames come from the press and release
    // animations.
    MarginRecorder recorder(button);

    sendMouse(button, QEvent::MouseButtonPress, QPoint(50, 20));
    // Polls until the press animation reaches its end margins.
    QTRY_COMPARE(marginsOf(button), QMargins(20, 14, 20, 14));
    QVERIFY(content->isHidden());
    QCOMPARE(clicked.count(), 0);

    sendMouse(button, QEvent::MouseButtonRelease, releaseAt);
    QTRY_VERIFY(content->isVisible());
    QCOMPARE(marginsOf(button), QMargins(10, 10, 10, 10));
    QTEST(clicked.count(), "clicks");
    // The spring goes past the rest size before it settles.
    QVERIFY(*std::min_element(recorder.left.begin(), recorder.left.end()) < 10);
    QCOMPARE(*std::max_element(recorder.left.begin(), recorder.left.end()), 20);
    QVERIFY(*std::min_element(recorder.left.begin(), recorder.left.end()) >= 0);
}

void TestClickAnimationWidget::releaseBeforePressEndsIsRemembered()
{
    QWidget host;
    auto *button = new ClickAnimationWidget(new QLabel(QStringLiteral("Quick")), &host);
    button->setGeometry(0, 0, 100, 40);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy clicked(button, &ClickAnimationWidget::clicked);

    sendMouse(button, QEvent::MouseButtonPress, QPoint(10, 10));
    sendMouse(button, QEvent::MouseButtonRelease, QPoint(10, 10));
    // A release during the press animation produces no click yet. QTRY then waits until the held
    // release is processed.
    QCOMPARE(clicked.count(), 0);
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(marginsOf(button), QMargins(10, 10, 10, 10));
}

void TestClickAnimationWidget::zeroWidthIsNotScaled()
{
    QWidget host;
    auto *content = new QLabel(QStringLiteral("Thin"));
    auto *button = new ClickAnimationWidget(content, &host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The width is set to zero after showing, and processEvents lets the resize take effect before
    // the press.
    button->setGeometry(0, 0, 0, 40);
    QCoreApplication::processEvents();
    QSignalSpy clicked(button, &ClickAnimationWidget::clicked);

    sendMouse(button, QEvent::MouseButtonPress, QPoint(0, 0));
    sendMouse(button, QEvent::MouseButtonRelease, QPoint(0, 0));
    // After 400 ms the margins are still at rest and no click was emitted, so a zero-width widget
    // neither animates nor clicks.
    QTest::qWait(400);
    QCOMPARE(marginsOf(button), QMargins(10, 10, 10, 10));
    QCOMPARE(clicked.count(), 0);
}

QTEST_MAIN(TestClickAnimationWidget)
#include "tst_clickanimationwidget.moc"
