#include "stallwick/resources/resources.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

// Q_INIT_RESOURCE declares the resource's function in the namespace it is
// written in, so every resource file of the library is registered here,
// outside any namespace.
static void initLibraryResources()
{
    Q_INIT_RESOURCE(stallwick_look);
    Q_INIT_RESOURCE(language);
}

namespace StallwickResources {

namespace {

// The style sheet is UTF-8 text that ends at the first zero byte.
QString styleSheetText(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

void applyStyleSheet()
{
    QFile file(QStringLiteral(":/interface/themes/red.qss"));
    if (file.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(styleSheetText(file.readAll()));
}

} // namespace

void initResources()
{
    initLibraryResources();
}

void applyLook()
{
    initResources();
    QFontDatabase::addApplicationFont(QStringLiteral(":/interface/themes/fonts/droidsansmono.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/interface/themes/fonts/opensanslight.ttf"));
    // Debian has no Droid Sans Mono; the file of that name holds Noto Mono.
    QFont::insertSubstitution(QStringLiteral("Droid Sans Mono"), QStringLiteral("Noto Mono"));
    QIcon::setThemeSearchPaths({ QStringLiteral(":/interface/themes/icons") });
    QIcon::setThemeName(QStringLiteral("red"));
    applyStyleSheet();
}

bool loadQtTranslation(QTranslator &translator, const QString &language)
{
    return translator.load(QStringLiteral("qtbase_") + language,
        QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}

} // namespace StallwickResources
