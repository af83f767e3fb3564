/*
 * Qt Test suite for NewBaseDialogWidget::exec, which shows the frame and waits until something
 * ends it. It returns 1 for the main button, 0 for the left button and 2 for a close or Esc. Each
 * test queues its user actions with FrameDriver::later so that they run while exec is waiting, and
 * a FrameDriver::Watchdog is expected not to have fired by the end. Further tests cover running
 * exec again, deleting the frame during exec, a refused nested call, the wait state and a close
 * request while closing is disabled.
 */
#include "panelry/newbasedialogwidget.h"
#include "panelry/newheaderwidget.h"

#include "framedriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using FrameDriver::later;

namespace {

// Finds a frame button by object name; the tests use "pushButton" as the main button and
// "pushButtonLeft" and "pushButtonRight" as the side buttons.
QPushButton *button(QWidget *frame, const char *name)
{
    return frame->findChild<QPushButton *>(QLatin1String(name));
}

// Ends a waiting frame the way a user would.
void endBy(NewBaseDialogWidget *frame, const QString &how)
{
    if (how == QLatin1String("main"))
        QTest::mouseClick(button(frame, "pushButton"), Qt::LeftButton);
    else if (how == QLatin1String("enter")) {
        // Return only reaches the main button once that button has focus.
        button(frame, "pushButton")->setFocus();
        QTest::keyClick(button(frame, "pushButton"), Qt::Key_Return);
    } else if (how == QLatin1String("left"))
        QTest::mouseClick(button(frame, "pushButtonLeft"), Qt::LeftButton);
    else if (how == QLatin1String("header close"))
        QTest::mouseClick(frame->headerWidget()->findChild<QToolButton *>(), Qt::LeftButton);
    else if (how == QLatin1String("esc"))
        QTest::keyClick(frame->contentWidget(), Qt::Key_Escape);
    else if (how == QLatin1String("window system")) {
        // Close requests are ignored while closing is disabled, so closing is enabled first,
        // before closing the frame as the window system would.
        frame->setCloseEnabled(true);
        frame->close();
    }
}

} // namespace

class TestNewBaseDialogWidget : public QObject
{
    Q_OBJECT

private slots:
    void execReturnsWhatEndedIt_data();
    void execReturnsWhatEndedIt();
    void rightButtonKeepsWaiting();
    void frameRunsAgain();
    void deletedOrClosedWhileWaiting_data();
    void deletedOrClosedWhileWaiting();
    void secondExecIsRefused();
    void waitStateIgnoresClicksAndEsc();
    void closeRequestIgnoredWhileCloseDisabled();
};

// Each row names how the frame is ended and the result exec should return for it.
void TestNewBaseDialogWidget::execReturnsWhatEndedIt_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("main button") << "main" << 1;
    QTest::newRow("Enter on the main button") << "enter" << 1;
    QTest::newRow("left button") << "left" << 0;
    QTest::newRow("header close") << "header close" << 2;
    QTest::newRow("Esc") << "esc" << 2;
    QTest::newRow("closed by the window system") << "window system" << 2;
}

void TestNewBaseDialogWidget::execReturnsWhatEndedIt()
{
    QFETCH(QString, how);
    FrameDriver::Watchdog watchdog;
    NewBaseDialogWidget frame;
    auto *edit = new QLineEdit;
    frame.setContentWidget(edit);
    bool activated = false;
    // The lambda runs after exec has started waiting, so these actions happen during the wait.
    later([&] {
        activated = FrameDriver::activate(&frame);
        edit->setFocus();
        endBy(&frame, how);
    });

    const int result = frame.exec();
    QVERIFY(activated);
    QVERIFY(!watchdog.fired());
    // QTEST compares the result against the "result" column of the current row.
    QTEST(result, "result");
    QVERIFY(frame.isHidden());
}

void TestNewBaseDialogWidget::rightButtonKeepsWaiting()
{
    FrameDriver::Watchdog watchdog;
    NewBaseDialogWidget frame;
    // The right button emits rightButtonClicked but does not end exec; the nested later call
    // checks one event cycle on that the frame is still shown.
    QSignalSpy right(&frame, &NewBaseWidget::rightButtonClicked);
    bool stillWaiting = false;
    later([&] {
        QTest::mouseClick(button(&frame, "pushButtonRight"), Qt::LeftButton);
        later([&] {
            stillWaiting = frame.isVisible();
            endBy(&frame, QStringLiteral("main"));
        });
    });

    QCOMPARE(frame.exec(), 1);
    QVERIFY(stillWaiting);
    QCOMPARE(right.count(), 1);
    QVERIFY(!watchdog.fired());
}

void TestNewBaseDialogWidget::frameRunsAgain()
{
    FrameDriver::Watchdog watchdog;
    NewBaseDialogWidget frame;
    // Clicks outside exec() leave no result behind.
    frame.show();
    QTest::mouseClick(button(&frame, "pushButton"), Qt::LeftButton);
    frame.forceClose();

    later([&] { endBy(&frame, QStringLiteral("left")); });
    // The same frame can be run again after each end, and each run returns only what ended that
    // run.
    QCOMPARE(frame.exec(), 0);
    QVERIFY(frame.isHidden());
    later([&] { endBy(&frame, QStringLiteral("header close")); });
    QCOMPARE(frame.exec(), 2);
    later([&] { endBy(&frame, QStringLiteral("main")); });
    QCOMPARE(frame.exec(), 1);
    QVERIFY(frame.isHidden());
    QVERIFY(!watchdog.fired());
}

void TestNewBaseDialogWidget::deletedOrClosedWhileWaiting_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted") << "delete";
    QTest::newRow("deleted later") << "deleteLater";
    QTest::newRow("closed by the window system") << "close";
}

void TestNewBaseDialogWidget::deletedOrClosedWhileWaiting()
{
    QFETCH(QString, how);
    // A QPointer becomes null when the frame is deleted, which lets the test tell a deleted frame
    // from a hidden one.
    QPointer<NewBaseDialogWidget> frame = new NewBaseDialogWidget;
    frame->setCloseEnabled(true);
    later([&] {
        if (how == QLatin1String("delete"))
            delete frame;
        else if (how == QLatin1String("deleteLater"))
            frame->deleteLater();
        else
            frame->close();
    });

    // Deleting the frame during exec is expected to end the wait with 2, the same result as a
    // close.
    QCOMPARE(frame->exec(), 2);
    if (how == QLatin1String("close")) {
        QVERIFY(frame);
        QVERIFY(frame->isHidden());
        // A closed frame is only hidden, so the test deletes it itself.
        delete frame;
    }
    QVERIFY(!frame);
}

void TestNewBaseDialogWidget::secondExecIsRefused()
{
    FrameDriver::Watchdog watchdog;
    NewBaseDialogWidget frame;
    int inner = -1;
    later([&] {
        // A nested exec while one is already running logs this warning and returns 2 at once, and
        // the outer call still ends with 1.
        QTest::ignoreMessage(QtWarningMsg, "NewBaseDialogWidget: exec() is already running");
        inner = frame.exec();
        endBy(&frame, QStringLiteral("main"));
    });

    QCOMPARE(frame.exec(), 1);
    QCOMPARE(inner, 2);
    QVERIFY(!watchdog.fired());
}

void TestNewBaseDialogWidget::waitStateIgnoresClicksAndEsc()
{
    FrameDriver::Watchdog watchdog;
    NewBaseDialogWidget frame;
    auto *edit = new QLineEdit;
    frame.setContentWidget(edit);
    bool waitedThrough = false;
    later([&] {
        QVERIFY(FrameDriver::activate(&frame));
        edit->setFocus();
        // In the wait state the buttons and Esc are ignored, so none of the three actions below
        // ends exec; the nested later call confirms this, then leaves the wait state and ends with
        // the left button.
        frame.setWaitStateEnabled(true);
        QTest::mouseClick(button(&frame, "pushButton"), Qt::LeftButton);
        QTest::mouseClick(button(&frame, "pushButtonLeft"), Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Escape);
        later([&] {
            waitedThrough = frame.isVisible();
            frame.setWaitStateEnabled(false);
            endBy(&frame, QStringLiteral("left"));
        });
    });

    QCOMPARE(frame.exec(), 0);
    QVERIFY(waitedThrough);
    QVERIFY(!watchdog.fired());
}

void TestNewBaseDialogWidget::closeRequestIgnoredWhileCloseDisabled()
{
    FrameDriver::Watchdog watchdog;
    NewBaseDialogWidget frame;
    bool stillWaiting = false;
    later([&] {
        // Closing is still disabled, so this request is ignored and exec keeps waiting until the
        // main button is clicked.
        frame.close();
        later([&] {
            stillWaiting = frame.isVisible();
            endBy(&frame, QStringLiteral("main"));
        });
    });

    QCOMPARE(frame.exec(), 1);
    QVERIFY(stillWaiting);
    QVERIFY(!watchdog.fired());
}

QTEST_MAIN(TestNewBaseDialogWidget)
#include "tst_newbasedialogwidget.moc"
