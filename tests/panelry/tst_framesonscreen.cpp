// The frames as windows on a real X server of their own, without a window
// manager and without a compositing manager: what the screen shows of them,
// where the dialogs open, whose transient windows they are and their place in
// the stacking order, read back with the X tools xprop and xwininfo.

#include "panelry/newbasewidget.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"

#include "framedriver.h"
#include "screenpicture.h"
#include "xvfbdisplay.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

bool shown(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    // The first paint reaches the screen after the exposure.
    QTest::qWait(200);
    return true;
}

QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return QString();
    return QString::fromLatin1(process.readAllStandardOutput());
}

// The window that xprop names as the transient parent of window, or 0.
quint64 transientFor(QWidget *window)
{
    const QString line = output(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("WM_TRANSIENT_FOR") });
    const int at = line.indexOf(QLatin1String("# 0x"));
    return at < 0 ? 0 : line.mid(at + 2).trimmed().toULongLong(nullptr, 16);
}

// Where window stands among the root window's children, bottom first.
int stackingPlace(QWidget *window)
{
    const QStringList lines
        = output(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-children") })
              .split(QLatin1Char('\n'));
    const QString id = QStringLiteral("0x%1 ").arg(window->winId(), 0, 16);
    int place = 0;
    for (const QString &line : lines) {
        if (!line.trimmed().startsWith(QLatin1String("0x")))
            continue;
        // xwininfo lists the top of the stack first.
        --place;
        if (line.trimmed().startsWith(id))
            return place;
    }
    return 1;
}

std::unique_ptr<NewBaseWidget> ownerAt(const QRect &geometry)
{
    auto owner = std::make_unique<NewBaseWidget>();
    owner->headerWidget()->setTitle(QStringLiteral("Owner"));
    owner->setButtonText(QStringLiteral("Go"));
    owner->setLeftButtonVisible(false);
    owner->setRightButtonVisible(false);
    owner->setGeometry(geometry);
    return owner;
}

// Empty when the window's centre lies at expected, give or take rounding;
// else where it lies.
QString centreMismatch(QWidget *window, const QPoint &expected)
{
    const QPoint centre = window->frameGeometry().center();
    if ((centre - expected).manhattanLength() <= 2)
        return QString();
    return QStringLiteral("centre %1,%2, expected %3,%4")
        .arg(centre.x())
        .arg(centre.y())
        .arg(expected.x())
        .arg(expected.y());
}

QString longText(int lines)
{
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text << QStringLiteral("Line %1 of a message that goes on and on").arg(i);
    return text.join(QLatin1Char('\n'));
}

} // namespace

class TestFramesOnScreen : public QObject
{
    Q_OBJECT

private slots:
    void noRowLeftBlack_data();
    void noRowLeftBlack();
    void windowOpensCentred_data();
    void windowOpensCentred();
    void dialogOpensOverItsOwner_data();
    void dialogOpensOverItsOwner();
    void dialogStaysAboveItsOwner();
    void longMessageFitsItsScreen_data();
    void longMessageFitsItsScreen();
};

void TestFramesOnScreen::noRowLeftBlack_data()
{
    QTest::addColumn<bool>("sideButtons");
    QTest::addColumn<QString>("text");
    QTest::newRow("frame") << false << QString();
    QTest::newRow("frame with side buttons") << true << QString();
    QTest::newRow("message") << false << QStringLiteral("Saved.");
    QTest::newRow("long message") << false << longText(200);
}

// The window ends with its content: with the side buttons hidden, the main
// button is its last row.
void TestFramesOnScreen::noRowLeftBlack()
{
    QFETCH(bool, sideButtons);
    QFETCH(QString, text);
    std::unique_ptr<NewBaseWidget> frame;
    if (text.isEmpty()) {
        frame = ownerAt(QRect(100, 100, 500, 300));
        frame->setLeftButtonText(QStringLiteral("Back"));
        frame->setRightButtonText(QStringLiteral("More"));
        frame->setLeftButtonVisible(sideButtons);
        frame->setRightButtonVisible(sideButtons);
        frame->adjustSize();
    } else {
        frame.reset(NewDialogWidget::message(QStringLiteral("Message"), text, false));
    }
    QVERIFY(shown(frame.get()));
    const QString black = ScreenPicture::blackRowsOf(frame.get());
    QVERIFY2(black.isEmpty(), qPrintable(black));
    if (!sideButtons) {
        auto *button = frame->findChild<QPushButton *>(QStringLiteral("pushButton"));
        QCOMPARE(button->mapTo(frame.get(), QPoint(0, button->height())).y(), frame->height());
    }
}

void TestFramesOnScreen::windowOpensCentred_data()
{
    QTest::addColumn<bool>("placedByCaller");
    QTest::newRow("placed by nobody") << false;
    QTest::newRow("placed by its caller") << true;
}

// Nothing places a window where no window manager runs: a window not placed
// by its caller opens centred on its screen, not at the top-left corner.
void TestFramesOnScreen::windowOpensCentred()
{
    QFETCH(bool, placedByCaller);
    NewBaseWidget window;
    window.headerWidget()->setTitle(QStringLiteral("Sign in"));
    window.setButtonText(QStringLiteral("Enter"));
    window.setLeftButtonVisible(false);
    window.setRightButtonVisible(false);
    window.setMinimumWidth(700);
    const QPoint callersPlace(40, 30);
    if (placedByCaller)
        window.move(callersPlace);
    QVERIFY(shown(&window));
    if (placedByCaller) {
        QCOMPARE(window.frameGeometry().topLeft(), callersPlace);
        return;
    }
    const QString offCentre
        = centreMismatch(&window, window.screen()->availableGeometry().center());
    QVERIFY2(offCentre.isEmpty(), qPrintable(offCentre));
}

void TestFramesOnScreen::dialogOpensOverItsOwner_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::newRow("owner at the top left") << QRect(0, 0, 800, 600);
    QTest::newRow("owner at the bottom right") << QRect(460, 400, 800, 600);
    QTest::newRow("no owner") << QRect();
}

// Centred over the owner (or the screen) and the owner's transient window.
void TestFramesOnScreen::dialogOpensOverItsOwner()
{
    QFETCH(QRect, owner);
    std::unique_ptr<NewBaseWidget> ownerWindow;
    if (owner.isValid()) {
        ownerWindow = ownerAt(owner);
        QVERIFY(shown(ownerWindow.get()));
    }
    std::unique_ptr<NewDialogWidget> dialog(NewDialogWidget::message(
        QStringLiteral("Saved"), QStringLiteral("The files are saved."), false, Qt::PlainText,
        ownerWindow.get()));
    QVERIFY(shown(dialog.get()));
    const QString offCentre = centreMismatch(dialog.get(),
        ownerWindow ? ownerWindow->frameGeometry().center()
                    : dialog->screen()->availableGeometry().center());
    QVERIFY2(offCentre.isEmpty(), qPrintable(offCentre));
    QCOMPARE(dialog->windowHandle()->transientParent(),
        ownerWindow ? ownerWindow->windowHandle() : nullptr);
    if (ownerWindow)
        QCOMPARE(transientFor(dialog.get()), quint64(ownerWindow->winId()));
    else
        QVERIFY(transientFor(dialog.get()) != 0);
}

// Without a window manager nothing restacks windows but the program: showing
// or raising the owner again puts the dialog back on top.
void TestFramesOnScreen::dialogStaysAboveItsOwner()
{
    std::unique_ptr<NewBaseWidget> owner = ownerAt(QRect(200, 150, 800, 600));
    QVERIFY(shown(owner.get()));
    std::unique_ptr<NewDialogWidget> dialog(NewDialogWidget::message(
        QStringLiteral("Saved"), QStringLiteral("The files are saved."), false, Qt::PlainText,
        owner.get()));
    QVERIFY(shown(dialog.get()));
    QVERIFY(stackingPlace(dialog.get()) > stackingPlace(owner.get()));
    owner->raise();
    QTRY_VERIFY(stackingPlace(dialog.get()) > stackingPlace(owner.get()));
    owner->hide();
    QVERIFY(shown(owner.get()));
    QTRY_VERIFY(stackingPlace(dialog.get()) > stackingPlace(owner.get()));
}

void TestFramesOnScreen::longMessageFitsItsScreen_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("three lines") << 3 << false;
    QTest::newRow("two hundred lines") << 200 << true;
}

// However long the text, the dialog stays within its screen's available
// height with its button on the screen; a text that does not fit scrolls.
void TestFramesOnScreen::longMessageFitsItsScreen()
{
    QFETCH(int, lines);
    QFETCH(bool, scrolls);
    std::unique_ptr<NewDialogWidget> dialog(
        NewDialogWidget::message(QStringLiteral("Error"), longText(lines), true, Qt::PlainText));
    QVERIFY(shown(dialog.get()));
    const QRect available = dialog->screen()->availableGeometry();
    QVERIFY(available.contains(dialog->frameGeometry()));
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
    QVERIFY(button->isVisible());
    QVERIFY(available.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    auto *area = dialog->findChild<QScrollArea *>();
    QVERIFY(area);
    QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
    if (scrolls) {
        QVERIFY(area->verticalScrollBar()->isVisible());
        QCOMPARE(dialog->height(), available.height());
    }
}

int main(int argc, char **argv)
{
    return runOnXvfb<TestFramesOnScreen>({ QStringLiteral("1280x1024x24") }, argc, argv);
}

#include "tst_framesonscreen.moc"
