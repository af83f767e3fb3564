#include "panelry/placeholderpainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

void paintPlaceholder(QWidget *widget, const QString &placeholder)
{
    QPainter painter(widget);
    painter.setPen(QColor(199, 202, 203, 255));
    painter.setFont(widget->font());
    const QFontMetrics metrics(widget->font());
    const int x = 2 + qMax(0, -metrics.minLeftBearing());
    const QString elided = metrics.elidedText(placeholder, Qt::ElideRight, widget->width() - x);
    const QRect area(x, 0, widget->width() - x, widget->height());
    painter.drawText(area, Qt::AlignVCenter, elided);
}
