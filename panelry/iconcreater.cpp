#include "panelry/iconcreater.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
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

// Icons already read, by theme folder, name and withOff. The theme images
// are the program's resources and do not change while it runs, and every
// dialog and header asks for the same few icons.
QHash<QString, QIcon> &loadedIcons()
{
    static QHash<QString, QIcon> icons;
    return icons;
}

void forgetLoadedIcons()
{
    loadedIcons().clear();
}

void rememberIcon(const QString &key, const QIcon &icon)
{
    QHash<QString, QIcon> &icons = loadedIcons();
    // Pixmaps must go before the application object does.
    if (icons.isEmpty())
        qAddPostRoutine(forgetLoadedIcons);
    icons.insert(key, icon);
}

QIcon readIcon(const QDir &directory, const QString &name, bool withOff)
{
    QIcon icon;
    for (const ThemeImage &image : themeImages) {
        if (image.offState && !withOff)
            continue;
        const QString fileName = directory.absoluteFilePath(name + QLatin1String(image.suffix));
        icon.addPixmap(QPixmap(fileName), image.mode, image.state);
    }
    return icon;
}

} // namespace

QIcon IconCreater::create(const QString &name, bool withOff)
{
    const QStringList searchPaths = QIcon::themeSearchPaths();
    if (searchPaths.isEmpty())
        return QIcon();
    const QString folder
        = QStringLiteral("%1/%2/apps/").arg(searchPaths.first(), QIcon::themeName());
    const QString key = folder + name + (withOff ? QLatin1String("|off") : QLatin1String("|on"));
    const auto known = loadedIcons().constFind(key);
    if (known != loadedIcons().constEnd())
        return *known;
    const QDir directory(folder);
    if (!directory.exists())
        return QIcon();
    const QIcon icon = readIcon(directory, name, withOff);
    rememberIcon(key, icon);
    return icon;
}
