#include "panelry/newbasedialogwidget.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QScreen>
#include <QWindow>

namespace {

const int ResultMain = 1;
const int ResultLeft = 0;
const int ResultClose = 2;

} // namespace

NewBaseDialogWidget::NewBaseDialogWidget(QWidget *parent) : NewBaseWidget(parent)
{
    // A window manager learns from the type that the window is a dialog, and
    // the window system is told whose transient window it is.
    if (!parent)
        setWindowFlags(windowFlags() | Qt::Dialog);
    connect(this, &NewBaseWidget::buttonClicked, this, &NewBaseDialogWidget::onButtonClicked);
    connect(
        this, &NewBaseWidget::leftButtonClicked, this, &NewBaseDialogWidget::onLeftButtonClicked);
    connect(this, &NewBaseWidget::closeClicked, this, &NewBaseDialogWidget::onCloseClicked);
}

NewBaseDialogWidget::~NewBaseDialogWidget()
{
    // A caller still waiting in exec() learns of the deletion through its
    // guard and must not touch the frame again.
    finish(ResultClose);
}

int NewBaseDialogWidget::exec()
{
    if (m_loop) {
        qWarning("NewBaseDialogWidget: exec() is already running");
        return ResultClose;
    }
    QPointer<NewBaseDialogWidget> guard(this);
    QEventLoop loop;
    m_loop = &loop;
    show();
    m_result = ResultLeft;
    loop.exec(QEventLoop::AllEvents);
    if (!guard)
        return ResultClose;
    m_loop = nullptr;
    const bool hadKeyboard = isActiveWindow();
    forceClose();
    QWidget *owner = ownerWindow();
    if (hadKeyboard && owner && owner->isVisible())
        owner->activateWindow();
    return m_result;
}

void NewBaseDialogWidget::setOwnerWindow(QWidget *owner)
{
    if (m_owner)
        m_owner->removeEventFilter(this);
    m_owner = owner ? owner->window() : nullptr;
    if (m_owner == this)
        m_owner = nullptr;
    if (m_owner)
        m_owner->installEventFilter(this);
}

QWidget *NewBaseDialogWidget::ownerWindow() const
{
    return m_owner;
}

void NewBaseDialogWidget::setVisible(bool visible)
{
    if (visible && isWindow()) {
        const QRect area = targetScreen()->availableGeometry();
        fitToContent();
        fitIntoScreen(area);
        placeOverOwner(area);
        attachToOwner();
    }
    NewBaseWidget::setVisible(visible);
}

// The program shows or raises the owner: the dialog goes back on top.
bool NewBaseDialogWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner && isVisible() && isWindow()
        && (event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange))
        raise();
    return NewBaseWidget::eventFilter(watched, event);
}

QScreen *NewBaseDialogWidget::targetScreen() const
{
    return m_owner ? m_owner->screen() : screenUnderCursor();
}

// On first showing, a window is sized from its size hint, in which a wrapped
// text is measured at the narrower width the text prefers; once widened to
// the frame's minimum width the text needs fewer lines, and the lines saved
// are left as a blank band under the buttons. The height is measured at the
// width the frame is shown with instead.
void NewBaseDialogWidget::fitToContent()
{
    if (!isWindow() || testAttribute(Qt::WA_Resized) || !hasHeightForWidth())
        return;
    adjustSize();
    resize(width(), qMax(minimumHeight(), heightForWidth(width())));
}

// However long its content, the window fits its screen's available height;
// what does not fit is the content's to scroll or cut.
void NewBaseDialogWidget::fitIntoScreen(const QRect &area)
{
    if (height() > area.height())
        resize(width(), area.height());
}

void NewBaseDialogWidget::placeOverOwner(const QRect &area)
{
    if (testAttribute(Qt::WA_Moved) && (!m_placed || pos() != m_placedAt))
        return;
    // An owner hidden for the time of the dialog still marks its place.
    const bool overOwner = m_owner && m_owner->windowHandle();
    placeCentred(overOwner ? m_owner->frameGeometry().center() : area.center(), area);
    m_placedAt = pos();
    m_placed = true;
}

void NewBaseDialogWidget::attachToOwner()
{
    winId();
    QWindow *transientParent = m_owner ? m_owner->windowHandle() : nullptr;
    if (windowHandle())
        windowHandle()->setTransientParent(transientParent);
}

void NewBaseDialogWidget::finish(int result)
{
    if (!m_loop || !m_loop->isRunning())
        return;
    m_result = result;
    m_loop->quit();
}

void NewBaseDialogWidget::onButtonClicked()
{
    finish(ResultMain);
}

void NewBaseDialogWidget::onLeftButtonClicked()
{
    finish(ResultLeft);
}

void NewBaseDialogWidget::onCloseClicked()
{
    finish(ResultClose);
}

void NewBaseDialogWidget::closeEvent(QCloseEvent *event)
{
    NewBaseWidget::closeEvent(event);
    // Closed from outside (window system, close()) while waiting: end as if
    // the close button had been pressed.
    if (event->isAccepted())
        finish(ResultClose);
}
