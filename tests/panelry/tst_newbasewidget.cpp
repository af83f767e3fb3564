/*
 * Drives NewBaseWidget through Qt Test. NewBaseWidget is a frameless frame with a header, a
 * content slot, a main button and two side buttons. Each slot builds its own frame and shows and
 * activates it where focus or input matters. It counts the frame's signals with QSignalSpy. Two
 * helpers find buttons by object name and deliver raw mouse events at global positions, so a
 * header drag can be replayed step by step. Many checks find parts by fixed object names such as
 * pushButton, stackedWidget and labelWait, so renaming them in the form breaks these tests.
 */
#include "panelry/newbasewidget.h"
#include "panelry/newheaderwidget.h"

#include "framedriver.h"

#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Looks up a push button by object name anywhere under frame; returns null when no child has that
// name.
QPushButton *button(QWidget *frame, const char *name)
{
    return frame->findChild<QPushButton *>(QLatin1String(name));
}

// Builds a mouse event and delivers it at once, with the local position derived from the given
// global one. Press and move carry the button in the held-buttons mask; a release carries none,
// because Qt reports the button state after the release.
void sendMouse(
    QWidget *target, QEvent::Type type, Qt::MouseButton mouseButton, const QPoint &global)
{
    const QPoint local = target->mapFromGlobal(global);
    QMouseEvent event(type, local, global, mouseButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : mouseButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows that the slot of the same
// name then runs once per row.
class TestNewBaseWidget : public QObject
{
    Q_OBJECT

private slots:
    void formAndObjectNames();
    void escEmitsCloseClicked_data();
    void escEmitsCloseClicked();
    void enterOnMainButtonEmitsOnce_data();
    void enterOnMainButtonEmitsOnce();
    void tabReachesTheButtonsAfterTheContent_data();
    void tabReachesTheButtonsAfterTheContent();
    void buttonsRelayTheirClicks();
    void headerDragMovesTheWindow_data();
    void headerDragMovesTheWindow();
    void closeRequestsFollowCloseEnabled();
    void waitStateSwapsButtonForAnimation();
    void waitPictureIsALoopingAnimation();
    void secondContentOrHeaderWidgetIsRefused();
};

// Checks the frame's built-in defaults: a frameless translucent window, named children that other
// code looks up, fixed button sizes, and a close button that takes no focus. It also expects close
// disabled, Esc close enabled and no content widget yet.
void TestNewBaseWidget::formAndObjectNames()
{
    NewBaseWidget frame;
    QCOMPARE(frame.objectName(), QStringLiteral("BaseWidget"));
    // Masking with ~WindowType_Mask drops the window type bits, so only the hint flags are
    // compared and FramelessWindowHint must be the only one set.
    QCOMPARE(frame.windowFlags() & ~Qt::WindowType_Mask, Qt::FramelessWindowHint);
    QVERIFY(frame.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(frame.headerWidget()->objectName(), QStringLiteral("HeaderWidget"));
    // QVERIFY2 prints the missing name when a lookup comes back null.
    for (const char *name : { "widgetHeader", "widgetContent", "stackedWidget", "pageNoWaitState",
             "pageWaitState", "labelWait" })
        QVERIFY2(frame.findChild<QWidget *>(QLatin1String(name)), name);
    QCOMPARE(button(&frame, "pushButton")->maximumHeight(), 80);
    QCOMPARE(button(&frame, "pushButtonLeft")->minimumSize(), QSize(185, 40));
    QCOMPARE(button(&frame, "pushButtonRight")->maximumHeight(), 40);
    auto *close = frame.headerWidget()->findChild<QToolButton *>(QStringLiteral("toolButtonClose"));
    QVERIFY(close);
    QCOMPARE(close->focusPolicy(), Qt::NoFocus);
    QVERIFY(close->autoRaise());
    QVERIFY(!frame.isCloseEnabled());
    QVERIFY(frame.escCloseEnabled());
    QVERIFY(!frame.contentWidget());
}

// Esc gives one closeClicked only with the option on and no wait state; switching the option off
// or entering the wait state gives none.
void TestNewBaseWidget::escEmitsCloseClicked_data()
{
    QTest::addColumn<bool>("escEnabled");
    QTest::addColumn<bool>("waitState");
    QTest::addColumn<int>("closeClicks");
    QTest::newRow("enabled") << true << false << 1;
    QTest::newRow("switched off") << false << false << 0;
    QTest::newRow("wait state") << true << true << 0;
}

void TestNewBaseWidget::escEmitsCloseClicked()
{
    QFETCH(bool, escEnabled);
    QFETCH(bool, waitState);
    NewBaseWidget frame;
    auto *edit = new QLineEdit;
    frame.setContentWidget(edit);
    frame.setEscCloseEnabled(escEnabled);
    frame.show();
    // Key events reach the line edit only in an active window, so activation is asserted before
    // any key is sent.
    QVERIFY(FrameDriver::activate(&frame));
    edit->setFocus();
    // The wait state is set after the edit has focus, so the wait row sends Esc to an edit that
    // held focus before the frame entered that state.
    frame.setWaitStateEnabled(waitState);
    QSignalSpy closeClicked(&frame, &NewBaseWidget::closeClicked);

    QTest::keyClick(edit, Qt::Key_Escape);
    QTEST(closeClicked.count(), "closeClicks");
    // Pressing the key must not change the setting itself.
    QCOMPARE(frame.escCloseEnabled(), escEnabled);
}

void TestNewBaseWidget::enterOnMainButtonEmitsOnce_data()
{
    QTest::addColumn<int>("key");
    // Two rows: the main Return key and the keypad Enter key.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestNewBaseWidget::enterOnMainButtonEmitsOnce()
{
    QFETCH(int, key);
    NewBaseWidget frame;
    frame.show();
    QVERIFY(FrameDriver::activate(&frame));
    QPushButton *main = button(&frame, "pushButton");
    main->setFocus();
    QSignalSpy clicked(&frame, &NewBaseWidget::buttonClicked);

    QTest::keyClick(main, Qt::Key(key));
    // Exactly one buttonClicked per key press is required, for both keys.
    QCOMPARE(clicked.count(), 1);
}

// Tab goes through the content's fields, added after the frame was built,
// then to the main button and the side buttons. A frame inside another
// window (a form over the main window) whose focus goes to its first field
// is where Tab used to skip the buttons.
void TestNewBaseWidget::tabReachesTheButtonsAfterTheContent_data()
{
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("sideButtons");
    QTest::newRow("window of its own, side buttons shown") << false << true;
    // Without side buttons, Tab from the main button goes straight back to first.
    QTest::newRow("inside another window") << true << false;
    QTest::newRow("inside another window, side buttons shown") << true << true;
}

// Adds the fields to the content after setContentWidget, then presses Tab once per expected stop
// and records which widget holds focus after each press.
void TestNewBaseWidget::tabReachesTheButtonsAfterTheContent()
{
    QFETCH(bool, inside);
    QFETCH(bool, sideButtons);
    QWidget host;
    // Switched off, as the main window is under a form.
    auto *before = new QLineEdit(&host);
    before->setEnabled(false);
    // Kept on the heap: when inside, the layout reparents it to host, which deletes it; a
    // standalone frame is deleted at the end.
    auto *frame = new NewBaseWidget;
    auto *content = new QWidget;
    frame->setContentWidget(content);
    auto *layout = new QVBoxLayout(content);
    for (const char *name : { "first", "second" }) {
        auto *field = new QLineEdit;
        field->setObjectName(QLatin1String(name));
        layout->addWidget(field);
    }
    auto *first = content->findChild<QLineEdit *>(QStringLiteral("first"));
    // As a form hands its focus to its first field.
    if (inside)
        frame->setFocusProxy(first);
    frame->setLeftButtonVisible(sideButtons);
    frame->setRightButtonVisible(sideButtons);
    // window is whatever gets shown and activated: the frame itself, or host when the frame sits
    // inside it.
    QWidget *window = frame;
    if (inside) {
        (new QVBoxLayout(&host))->addWidget(frame);
        window = &host;
    }
    window->show();
    QVERIFY(FrameDriver::activate(window));
    first->setFocus();

    // With side buttons the stops are second, pushButton, pushButtonLeft, pushButtonRight, then
    // first again: five Tab presses. Without them there are three.
    QStringList expected { QStringLiteral("second"), QStringLiteral("pushButton") };
    if (sideButtons)
        expected << QStringLiteral("pushButtonLeft") << QStringLiteral("pushButtonRight");
    expected << QStringLiteral("first");
    QStringList reached;
    for (int step = 0; step < expected.size(); ++step) {
        // Tab goes to whichever widget holds focus now, so each step follows the real focus chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(reached, expected);
    // Only the standalone frame is owned here; inside host, it is deleted by host's destructor.
    if (!inside)
        delete frame;
}

// Clicks each of the three buttons and the header's close tool button once, expecting one matching
// signal each. It then checks that texts, visibility, enabled state and the tool tip reach the
// buttons.
void TestNewBaseWidget::buttonsRelayTheirClicks()
{
    NewBaseWidget frame;
    frame.setButtonText(QStringLiteral("Save"));
    frame.setLeftButtonText(QStringLiteral("Back"));
    frame.setRightButtonText(QStringLiteral("More"));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QSignalSpy main(&frame, &NewBaseWidget::buttonClicked);
    QSignalSpy left(&frame, &NewBaseWidget::leftButtonClicked);
    QSignalSpy right(&frame, &NewBaseWidget::rightButtonClicked);
    QSignalSpy close(&frame, &NewBaseWidget::closeClicked);

    QTest::mouseClick(button(&frame, "pushButton"), Qt::LeftButton);
    QTest::mouseClick(button(&frame, "pushButtonLeft"), Qt::LeftButton);
    QTest::mouseClick(button(&frame, "pushButtonRight"), Qt::LeftButton);
    // Takes the first QToolButton under the header; closeClicked must then have fired once.
    QTest::mouseClick(frame.headerWidget()->findChild<QToolButton *>(), Qt::LeftButton);
    QCOMPARE(main.count(), 1);
    QCOMPARE(left.count(), 1);
    QCOMPARE(right.count(), 1);
    QCOMPARE(close.count(), 1);
    QCOMPARE(frame.buttonText(), QStringLiteral("Save"));
    QCOMPARE(frame.leftButtonText(), QStringLiteral("Back"));
    QCOMPARE(frame.rightButtonText(), QStringLiteral("More"));

    frame.setLeftButtonVisible(false);
    frame.setRightButtonEnabled(false);
    QVERIFY(!frame.leftButtonIsVisible());
    // Disabling the right button does not hide it.
    QVERIFY(frame.rightButtonIsVisible());
    QVERIFY(!frame.isRightButtonEnabled());
    frame.setButtonToolTip(QStringLiteral("Fill in the login"));
    QCOMPARE(button(&frame, "pushButton")->toolTip(), QStringLiteral("Fill in the login"));
}

void TestNewBaseWidget::headerDragMovesTheWindow_data()
{
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<QPoint>("travel");
    // A left-button drag moves the frame by the pointer's total travel while pressed, 30 by 40; a
    // right-button drag leaves it in place.
    QTest::newRow("left button") << int(Qt::LeftButton) << QPoint(30, 40);
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint(0, 0);
}

void TestNewBaseWidget::headerDragMovesTheWindow()
{
    QFETCH(int, mouseButton);
    const auto pressed = Qt::MouseButton(mouseButton);
    NewBaseWidget frame;
    frame.headerWidget()->setTitle(QStringLiteral("Title"));
    frame.move(100, 100);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QPoint start = frame.pos();
    QWidget *header = frame.headerWidget();
    // The grip is 5,5 inside the header, given in global coordinates because the window moves
    // under the pointer and local positions shift with it.
    const QPoint grip = header->mapToGlobal(QPoint(5, 5));

    sendMouse(header, QEvent::MouseButtonPress, pressed, grip);
    sendMouse(header, QEvent::MouseMove, pressed, grip + QPoint(10, 15));
    sendMouse(header, QEvent::MouseMove, pressed, grip + QPoint(30, 40));
    sendMouse(header, QEvent::MouseButtonRelease, pressed, grip + QPoint(30, 40));
    // This move comes after the release, so it must not move the frame; otherwise the frame would
    // end at start + (90, 90).
    sendMouse(header, QEvent::MouseMove, Qt::NoButton, grip + QPoint(90, 90));

    QFETCH(QPoint, travel);
    // Left row: start + (30, 40), the grip's travel up to the release. Right row: start unchanged.
    QCOMPARE(frame.pos(), start + travel);
}

// While close is disabled, close() is refused and the frame stays up. forceClose hides it anyway
// and leaves the setting off. After setCloseEnabled(true), close() succeeds and hides the frame.
void TestNewBaseWidget::closeRequestsFollowCloseEnabled()
{
    NewBaseWidget frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(!frame.close());
    QVERIFY(frame.isVisible());

    frame.forceClose();
    QVERIFY(frame.isHidden());
    QVERIFY(!frame.isCloseEnabled());

    frame.show();
    frame.setCloseEnabled(true);
    QVERIFY(frame.close());
    QVERIFY(frame.isHidden());
}

// The wait state switches the stacked widget to the page with the animated label, runs its movie
// at 60x60 and blocks the buttons. Leaving it restores the button page and stops the movie.
void TestNewBaseWidget::waitStateSwapsButtonForAnimation()
{
    NewBaseWidget frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *stack = frame.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    auto *label = frame.findChild<QLabel *>(QStringLiteral("labelWait"));
    QSignalSpy clicked(&frame, &NewBaseWidget::buttonClicked);

    frame.setWaitStateEnabled(true);
    QVERIFY(frame.isWaitStateEnabled());
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageWaitState"));
    QVERIFY(label->movie());
    QCOMPARE(label->movie()->state(), QMovie::Running);
    QCOMPARE(label->movie()->scaledSize(), QSize(60, 60));
    QVERIFY(!button(&frame, "pushButtonLeft")->isEnabled());
    QTest::mouseClick(button(&frame, "pushButton"), Qt::LeftButton);
    // A click on the main button while waiting must not emit.
    QCOMPARE(clicked.count(), 0);

    frame.setWaitStateEnabled(false);
    QVERIFY(!frame.isWaitStateEnabled());
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageNoWaitState"));
    // The movie stays set on the label, but stopped.
    QCOMPARE(label->movie()->state(), QMovie::NotRunning);
    QTest::mouseClick(button(&frame, "pushButton"), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    // Disabling the frame by other means reads as wait state as well.
    frame.setEnabled(false);
    QVERIFY(frame.isWaitStateEnabled());
}

// Checks the wait picture resource: a 210x210 GIF with more than one frame, and a loopCount of -1,
// which QImageReader uses for endless looping.
void TestNewBaseWidget::waitPictureIsALoopingAnimation()
{
    QImageReader reader(QStringLiteral(":/img/wait.gif"));
    QVERIFY(reader.canRead());
    QCOMPARE(reader.format(), QByteArray("gif"));
    QCOMPARE(reader.size(), QSize(210, 210));
    QVERIFY(reader.supportsAnimation());
    QVERIFY(reader.imageCount() > 1);
    QCOMPARE(reader.loopCount(), -1);
}

// A second setContentWidget, or a second header setWidget, is refused with a warning: the first
// widget stays and the second is not reparented. ignoreMessage also fails the test if the warning
// is not printed.
void TestNewBaseWidget::secondContentOrHeaderWidgetIsRefused()
{
    NewBaseWidget frame;
    auto *first = new QLabel(QStringLiteral("first"));
    QLabel second(QStringLiteral("second"));
    frame.setContentWidget(first);
    QTest::ignoreMessage(QtWarningMsg, "NewBaseWidget: Content widget is already exists");
    frame.setContentWidget(&second);
    QCOMPARE(frame.contentWidget(), first);
    QVERIFY(!second.parentWidget());

    auto *extra = new QLabel(QStringLiteral("extra"));
    QLabel other(QStringLiteral("other"));
    frame.headerWidget()->setWidget(extra);
    QTest::ignoreMessage(QtWarningMsg, "NewHeaderWidget: Widget is already exists");
    frame.headerWidget()->setWidget(&other);
    QCOMPARE(frame.headerWidget()->widget(), extra);
    QVERIFY(!other.parentWidget());
}

// Creates the application object and runs every slot of the test class.
QTEST_MAIN(TestNewBaseWidget)
#include "tst_newbasewidget.moc"
