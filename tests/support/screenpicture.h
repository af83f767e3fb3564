#pragma once

// What a real X server shows of a window. Without a compositing manager a
// translucent pixel that the program leaves unpainted shows black; the screen's
// picture, unlike QWidget::grab, shows that.

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace ScreenPicture {

inline QImage of(QWidget *window)
{
    const QRect area = window->frameGeometry();
    return window->screen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// Rows of the picture that are black from edge to edge.
inline QList<int> blackRows(const QImage &picture)
{
    QList<int> rows;
    for (int y = 0; y < picture.height(); ++y) {
        bool black = true;
        for (int x = 0; x < picture.width() && black; ++x)
            black = qGray(picture.pixel(x, y)) < 16;
        if (black)
            rows.append(y);
    }
    return rows;
}

// Empty when no row of the window's picture on the screen is black, else
// what was found.
inline QString blackRowsOf(QWidget *window)
{
    const QImage picture = of(window);
    if (picture.isNull())
        return QStringLiteral("no picture of the screen");
    const QList<int> rows = blackRows(picture);
    if (rows.isEmpty())
        return QString();
    return QStringLiteral("%1 black rows, the first at %2 of %3")
        .arg(rows.size())
        .arg(rows.first())
        .arg(picture.height());
}

} // namespace ScreenPicture
