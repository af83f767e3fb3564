#include "panelry/newbasedialogwidget.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>

namespace {

const int ResultMain = 1;
const int ResultLeft = 0;
const int ResultClose = 2;

} // namespace

NewBaseDialogWidget::NewBaseDialogWidget(QWidget *parent) : NewBaseWidget(parent)
{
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
    forceClose();
    return m_result;
}

void NewBaseDialogWidget::setVisible(bool visible)
{
    if (visible)
        fitToContent();
    NewBaseWidget::setVisible(visible);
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
