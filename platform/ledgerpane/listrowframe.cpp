#include "platform/ledgerpane/listrowframe.h"

#include "panelry/formhelpers.h"

#include <QMouseEvent>

ListRowFrame::ListRowFrame(QWidget *parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Not polished yet: plain properties are enough before the first show.
    setProperty("hovered", false);
    setProperty("focused", false);
    setProperty("selected", false);
}

void ListRowFrame::setFocusedRow(bool focused)
{
    restyleWithProperty(this, "focused", focused);
}

void ListRowFrame::setSelectedRow(bool selected)
{
    restyleWithProperty(this, "selected", selected);
}

void ListRowFrame::followPointer(const QWidget *underPointer)
{
    const bool over = isVisible() && underPointer
        && (underPointer == this || isAncestorOf(underPointer));
    restyleWithProperty(this, "hovered", over);
}

void ListRowFrame::enterEvent(QEvent *event)
{
    restyleWithProperty(this, "hovered", true);
    QFrame::enterEvent(event);
}

void ListRowFrame::leaveEvent(QEvent *event)
{
    restyleWithProperty(this, "hovered", false);
    QFrame::leaveEvent(event);
}

// A row put aside for later pages shows no hover when it comes back.
void ListRowFrame::hideEvent(QHideEvent *event)
{
    restyleWithProperty(this, "hovered", false);
    QFrame::hideEvent(event);
}

void ListRowFrame::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

// A click is a press and a release of the left button over the row.
void ListRowFrame::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click
        = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}
