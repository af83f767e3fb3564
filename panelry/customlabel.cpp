#include "panelry/customlabel.h"

#include "panelry/placeholderpainter.h"

#include <QPainter>
#include <QStyle>

CustomLabel::CustomLabel(QWidget *parent) : QLabel(parent) { }

void CustomLabel::setPlaceholder(const QString &placeholder)
{
    placeholder_ = placeholder;
    update();
}

bool CustomLabel::isOneLine() const
{
    return textFormat() == Qt::PlainText && !wordWrap();
}

// Where QLabel puts its text: inside the frame, the margin and the indent.
QRect CustomLabel::textArea() const
{
    const int m = margin();
    QRect area = contentsRect().adjusted(m, m, -m, -m);
    const int inset = indent() < 0 ? 0 : indent();
    if (alignment() & Qt::AlignLeft)
        area.setLeft(area.left() + inset);
    else if (alignment() & Qt::AlignRight)
        area.setRight(area.right() - inset);
    return area;
}

bool CustomLabel::isElided() const
{
    return isOneLine() && fontMetrics().horizontalAdvance(text()) > textArea().width();
}

QSize CustomLabel::withOneLineHeight(QSize size) const
{
    const QMargins frame = contentsMargins();
    const int line = fontMetrics().height() + 2 * margin() + frame.top() + frame.bottom();
    size.setHeight(qMax(size.height(), line));
    return size;
}

QSize CustomLabel::sizeHint() const
{
    return isOneLine() ? withOneLineHeight(QLabel::sizeHint()) : QLabel::sizeHint();
}

// A one-line text may be elided down to its first letters.
QSize CustomLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    if (!isOneLine())
        return size;
    const int shortest = fontMetrics().horizontalAdvance(QStringLiteral("M\u2026"))
        + (width() - textArea().width());
    size.setWidth(qMin(size.width(), shortest));
    return withOneLineHeight(size);
}

void CustomLabel::paintEvent(QPaintEvent *event)
{
    if (isElided()) {
        QPainter painter(this);
        drawFrame(&painter);
        style()->drawItemText(&painter, textArea(), int(alignment()), palette(), isEnabled(),
            fontMetrics().elidedText(text(), Qt::ElideRight, textArea().width()),
            foregroundRole());
    } else {
        QLabel::paintEvent(event);
    }
    if (text().isEmpty() && !placeholder_.isEmpty())
        paintPlaceholder(this, placeholder_);
}
