#include "panelry/customscrollarea.h"

#include <QLayout>

CustomScrollArea::CustomScrollArea(QWidget *parent) : QScrollArea(parent) { }

QSize CustomScrollArea::sizeHint() const
{
    return sizeHint(-1);
}

QSize CustomScrollArea::minimumSizeHint() const
{
    return sizeHint(minVisibleItems_);
}

QSize CustomScrollArea::sizeHint(int count) const
{
    QLayout *rows = widget() ? widget()->layout() : nullptr;
    if (!rows)
        return QScrollArea::sizeHint();
    if (count == -1)
        count = rows->count();
    int height = 0;
    int summed = 0;
    for (; summed < count && summed < rows->count(); ++summed)
        height += rows->itemAt(summed)->sizeHint().height();
    const QMargins margins = rows->contentsMargins();
    height += summed * rows->spacing() + margins.top() + margins.bottom();
    return QSize(QWidget::sizeHint().width(), height);
}
