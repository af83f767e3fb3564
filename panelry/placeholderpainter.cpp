#include "panelry/placeholderpainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

const QColor placeholderColour(199, 202, 203, 255);
constexpr qreal smallestScale = 2.0 / 3.0;

int indentOf(const QFontMetrics &metrics)
{
    return 2 + qMax(0, -metrics.minLeftBearing());
}

bool fitsWidth(const QFont &font, const QString &text, int width)
{
    const QFontMetrics metrics(font);
    return indentOf(metrics) + metrics.horizontalAdvance(text) <= width;
}

// Sizes set by the style sheet are pixel sizes; others are point sizes.
void setSize(QFont &font, bool inPixels, qreal size)
{
    if (inPixels)
        font.setPixelSize(qRound(size));
    else
        font.setPointSizeF(size);
}

} // namespace

QFont placeholderFont(const QWidget *widget, const QString &placeholder)
{
    QFont font = widget->font();
    const bool inPixels = font.pixelSize() > 0;
    const qreal full = inPixels ? font.pixelSize() : font.pointSizeF();
    const qreal smallest = std::ceil(full * smallestScale);
    for (qreal size = full; size > smallest && !fitsWidth(font, placeholder, widget->width());
         size -= 1)
        setSize(font, inPixels, size - 1);
    return font;
}

bool placeholderFits(const QWidget *widget, const QString &placeholder)
{
    return fitsWidth(placeholderFont(widget, placeholder), placeholder, widget->width());
}

void paintPlaceholder(QWidget *widget, const QString &placeholder)
{
    const QFont font = placeholderFont(widget, placeholder);
    const QFontMetrics metrics(font);
    const int x = indentOf(metrics);
    QPainter painter(widget);
    painter.setPen(placeholderColour);
    painter.setFont(font);
    const QString elided = metrics.elidedText(placeholder, Qt::ElideRight, widget->width() - x);
    const QRect area(x, 0, widget->width() - x, widget->height());
    painter.drawText(area, Qt::AlignVCenter, elided);
}
