/*
 * Runs the program's start in steps: process settings, then plug-in paths from the program file's
 * own folder, then the application's names and look, then the core controller and the event loop.
 * The folder is found through /proc/self/exe, so it is known before the application object exists.
 */
#include "stallwick/core/startup.h"

#include "stallwick/core/core.h"
#include "stallwick/core/storage/programidentity.h"
#include "stallwick/resources/resources.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>

namespace {

// The folder of the running program file, known before the application object.
QDir programFolder()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(program).absoluteDir();
}

} // namespace

namespace Startup {

void prepareProcess()
{
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process
    // by the signal's default action.
    std::signal(SIGXFSZ, SIG_IGN);
}

void setLibraryPaths()
{
    const QDir programFolder = ::programFolder();
    QStringList paths { programFolder.absolutePath(),
        programFolder.absoluteFilePath(QStringLiteral("platforms")),
        programFolder.absoluteFilePath(QStringLiteral("imageformats")) };
    // The program's folders come first, so their plug-ins are found before any of the same name in
    // Qt's default folders.
    paths.append(QCoreApplication::libraryPaths());
    QCoreApplication::setLibraryPaths(paths);
}

void prepareApplication()
{
    QCoreApplication::setOrganizationName(ProgramIdentity::organizationName());
    QCoreApplication::setApplicationName(ProgramIdentity::applicationName());
    QCoreApplication::setApplicationVersion(ProgramIdentity::version());
    QApplication::setQuitOnLastWindowClosed(false);
    StallwickResources::initResources();
    StallwickResources::applyLook();
}

int run()
{
    Core core;
    core.start();
    return QApplication::exec();
}

} // namespace Startup
