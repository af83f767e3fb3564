#include "gallery.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace Gallery {

QString folder()
{
    QString path = QStringLiteral(LOOK_SCREENSHOTS);
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        path += QLatin1Char('/') + QStringLiteral("xvfb");
    QDir().mkpath(path);
    return path;
}

bool show(QWidget *window, const QSize &atLeast)
{
    // Some frames drop parts of their form with deleteLater(), which the
    // program's event loop would have done by now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window the program has shown keeps the size the program gave it.
    if (!window->isVisible()) {
        // adjustSize() keeps a window within two thirds of the screen; the
        // picture shows all of it, as the program's window would.
        window->adjustSize();
        window->resize(window->size().expandedTo(window->sizeHint()).expandedTo(atLeast));
        window->show();
    }
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QApplication::processEvents();
    return true;
}

QImage shoot(QWidget *window, const QList<QWidget *> &popups)
{
    QImage picture = window->grab().toImage();
    QPainter painter(&picture);
    for (QWidget *popup : popups) {
        if (popup->isVisible())
            painter.drawPixmap(popup->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()),
                popup->grab());
    }
    return picture;
}

bool save(const QImage &picture, const QString &name)
{
    return !picture.isNull() && picture.save(QDir(folder()).filePath(name + ".png"));
}

QRect placeOf(const QWidget *child, const QWidget *window)
{
    return QRect(child->mapTo(window, QPoint()), child->size());
}

int countColour(const QImage &picture, const QRect &area, const QColor &colour, int tolerance)
{
    int count = 0;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) <= tolerance
                && qAbs(pixel.green() - colour.green()) <= tolerance
                && qAbs(pixel.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

bool hasColour(const QImage &picture, const QPoint &point, const QColor &colour)
{
    return picture.valid(point) && picture.pixelColor(point).rgb() == colour.rgb();
}

} // namespace Gallery
