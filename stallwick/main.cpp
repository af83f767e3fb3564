#include "stallwick/core/startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    Startup::prepareProcess();
    Startup::setLibraryPaths();
    QApplication application(argc, argv);
    Startup::prepareApplication();
    return Startup::run();
}
