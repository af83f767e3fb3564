#pragma once

#include "stallwick/resources/resources.h"

#include <QDir>
#include <QTest>
#include <QWidget>

// The program's own look and translation for the windows of these tests.
namespace WindowLook {

// The Russian translation compiled into the program.
inline QString russian()
{
    return QStringLiteral(":/language/ru.qm");
}

inline void apply()
{
    StallwickResources::initResources();
    StallwickResources::applyLook();
}

// Saves a picture of the window under the build folder's "screenshots".
inline bool saveScreenshot(QWidget *window, const QString &name)
{
    const QDir folder(QStringLiteral(STALLWICK_SCREENSHOTS));
    if (!folder.mkpath(QStringLiteral(".")))
        return false;
    // Layouts and widgets added to a shown window settle in posted events.
    QTest::qWait(50);
    return window->grab().save(folder.filePath(name + QStringLiteral(".png")));
}

} // namespace WindowLook
