#ifndef TESTS_PANELRY_TESTICONTHEME_H
#define TESTS_PANELRY_TESTICONTHEME_H

#include <QColor>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QString>

// Writes one solid-coloured 16 x 16 theme image "<name><suffix>" into the
// "apps" folder of the theme "test" under root, and returns its colour.
inline QColor writeThemeImage(const QString &root, const QString &fileName, const QColor &colour)
{
    const QString apps = root + QStringLiteral("/test/apps");
    QDir().mkpath(apps);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(apps + QLatin1Char('/') + fileName);
    return colour;
}

// Makes root the only icon theme search path with the theme "test".
inline void useTestTheme(const QString &root)
{
    QIcon::setThemeSearchPaths({ root });
    QIcon::setThemeName(QStringLiteral("test"));
}

// The colour of the centre pixel of an icon drawn at 16 x 16.
inline QColor iconColour(
    const QIcon &icon, QIcon::Mode mode = QIcon::Normal, QIcon::State state = QIcon::Off)
{
    const QImage image = icon.pixmap(16, 16, mode, state).toImage();
    return image.isNull() ? QColor() : image.pixelColor(8, 8);
}

#endif // TESTS_PANELRY_TESTICONTHEME_H
