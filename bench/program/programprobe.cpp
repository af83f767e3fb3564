// The program as its entry point starts it, with a stopwatch: it ends once the
// sign-in window is on screen, or with --main-window, after signing in as the
// demo key operator, once the main window shows its first page.

#include "exposewatcher.h"
#include "loginwindowdriver.h"

#include "stallwick/core/signin/newloginwindow.h"
#include "stallwick/core/startup.h"

#include <QTest>
#include <QTimer>

namespace {

// Types the demo operator's password into the sign-in window once it shows.
void signInWhenAsked(QTimer *poll)
{
    QObject::connect(poll, &QTimer::timeout, [poll] {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *window = qobject_cast<NewLoginWindow *>(widget);
            if (!window || !window->isVisible())
                continue;
            poll->stop();
            QTest::keyClicks(LoginWindowDriver::passwordEdit(window), QStringLiteral("demo-oper1"));
            QTest::mouseClick(LoginWindowDriver::enterButton(window), Qt::LeftButton);
        }
    });
    poll->start(20);
}

} // namespace

int main(int argc, char **argv)
{
    Startup::prepareProcess();
    Startup::setLibraryPaths();
    QApplication application(argc, argv);
    Startup::prepareApplication();
    const bool untilMainWindow = application.arguments().contains(QStringLiteral("--main-window"));
    ExposeWatcher watcher(untilMainWindow ? "NewMainWindow" : "NewLoginWindow");
    application.installEventFilter(&watcher);
    QTimer poll;
    if (untilMainWindow)
        signInWhenAsked(&poll);
    return Startup::run();
}
