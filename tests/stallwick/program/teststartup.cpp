// The program's start as its entry point runs it: plug-in folders set before the
// application object, then names, look and the quit rules.

#include "testhome.h"

#include "stallwick/core/core.h"
#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/core/startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontInfo>
#include <QIcon>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// Runs the program's event loop with step queued; the loop's exit code, or 99
// when nothing ended it within the time.
int runMainLoop(const std::function<void()> &step)
{
    QTimer::singleShot(0, qApp, step);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pluginFoldersAreTheProgramsOwn();
    void identityAndLook();
    void closingTheMainWindowEndsTheProgram_data();
    void closingTheMainWindowEndsTheProgram();

private:
    TestHome home;
};

void TestStartup::initTestCase()
{
    Startup::prepareApplication();
}

// The working folder (this test runs in one with its own "platforms" folder)
// never names a plug-in folder.
void TestStartup::pluginFoldersAreTheProgramsOwn()
{
    const QString program = QCoreApplication::applicationDirPath();
    const QStringList paths = QCoreApplication::libraryPaths();
    QVERIFY(paths.size() >= 3);
    QCOMPARE(paths.mid(0, 3),
        (QStringList { program, program + QStringLiteral("/platforms"),
            program + QStringLiteral("/imageformats") }));
    const QString work = QDir::currentPath();
    QVERIFY(QDir(work).exists(QStringLiteral("platforms")));
    for (const QString &path : paths) {
        QVERIFY2(QDir::isAbsolutePath(path), qPrintable(path));
        QVERIFY2(!path.startsWith(work + QLatin1Char('/')) && path != work, qPrintable(path));
    }
}

void TestStartup::identityAndLook()
{
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Fenwary"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Stallwick"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("3.15"));
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    QCOMPARE(QIcon::themeName(), QStringLiteral("red"));
    QCOMPARE(QIcon::themeSearchPaths(), QStringList { QStringLiteral(":/interface/themes/icons") });
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("#c94d60")));
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Open Sans Light"))).family(),
        QStringLiteral("Open Sans Light"));
    QVERIFY(QFontInfo(QFont(QStringLiteral("Droid Sans Mono"))).fixedPitch());
}

// Closed through the window system (a spontaneous close), the main window ends
// the program with exit code 0; closed by the program itself, it does not.
void TestStartup::closingTheMainWindowEndsTheProgram_data()
{
    QTest::addColumn<bool>("byWindowSystem");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("window system") << true << 0;
    QTest::newRow("program") << false << 99;
}

void TestStartup::closingTheMainWindowEndsTheProgram()
{
    QFETCH(bool, byWindowSystem);
    QFETCH(int, exitCode);
    Core core;
    NewMainWindow window(new QWidget, new QWidget, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int code = runMainLoop([&window, byWindowSystem] {
        if (byWindowSystem) {
            QCloseEvent close;
            QCoreApplication::sendEvent(window.windowHandle(), &close);
        } else {
            window.close();
        }
    });
    QCOMPARE(code, exitCode);
}

int main(int argc, char **argv)
{
    Startup::setLibraryPaths();
    QApplication application(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "teststartup.moc"
