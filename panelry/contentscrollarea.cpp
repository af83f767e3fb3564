#include "panelry/contentscrollarea.h"

#include <QApplication>
#include <QScrollBar>

ContentScrollArea::ContentScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The keys of the window (Enter, Esc, Tab) stay with its widgets.
    setFocusPolicy(Qt::NoFocus);
    connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget *, QWidget *now) { showFocusWidget(now); });
}

bool ContentScrollArea::hasHeightForWidth() const
{
    return widget() && widget()->hasHeightForWidth();
}

// A content wider than the room is measured at its own width, with the
// scroll bar under it.
int ContentScrollArea::heightForWidth(int width) const
{
    const int contentWidth = qMax(width, widget()->minimumSizeHint().width());
    const int height = widget()->heightForWidth(contentWidth);
    if (contentWidth == width)
        return height;
    return height + horizontalScrollBar()->sizeHint().height();
}

QSize ContentScrollArea::sizeHint() const
{
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
}

QSize ContentScrollArea::minimumSizeHint() const
{
    if (!widget())
        return QScrollArea::minimumSizeHint();
    const QSize content = widget()->minimumSizeHint();
    return { content.width(), qMin(content.height(), 3 * widget()->fontMetrics().lineSpacing()) };
}

// The whole part of the content that holds the keyboard is shown: a field
// with its caption, not only its editor.
void ContentScrollArea::showFocusWidget(QWidget *focus)
{
    if (!focus || !widget() || focus == widget() || !widget()->isAncestorOf(focus))
        return;
    QWidget *part = focus;
    while (part->parentWidget() != widget())
        part = part->parentWidget();
    ensureWidgetVisible(part, 0, 0);
}
