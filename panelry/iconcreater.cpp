#include "panelry/iconcreater.h"

#include <QDir>
#include <QPixmap>

namespace {

struct ThemeImage
{
    const char *suffix;
    QIcon::Mode mode;
    QIcon::State state;
    bool offState;
};

const ThemeImage themeImages[] = {
    { "-normal-on.png", QIcon::Normal, QIcon::On, false },
    { "-disabled-on.png", QIcon::Disabled, QIcon::On, false },
    { "-active-on.png", QIcon::Active, QIcon::On, false },
    { "-normal-off.png", QIcon::Normal, QIcon::Off, true },
    { "-disabled-off.png", QIcon::Disabled, QIcon::Off, true },
    { "-active-off.png", QIcon::Active, QIcon::Off, true },
};

} // namespace

QIcon IconCreater::create(const QString &name, bool withOff)
{
    QIcon icon;
    const QStringList searchPaths = QIcon::themeSearchPaths();
    if (searchPaths.isEmpty())
        return icon;
    const QDir directory(
        QStringLiteral("%1/%2/apps/").arg(searchPaths.first(), QIcon::themeName()));
    if (!directory.exists())
        return icon;
    for (const ThemeImage &image : themeImages) {
        if (image.offState && !withOff)
            continue;
        const QString fileName = directory.absoluteFilePath(name + QLatin1String(image.suffix));
        icon.addPixmap(QPixmap(fileName), image.mode, image.state);
    }
    return icon;
}
