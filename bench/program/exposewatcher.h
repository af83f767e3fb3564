#pragma once

#include "bench/figures.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

// Ends the process's event loop the first time a top-level widget of the
// given class is on screen, after printing one line to standard output:
// "exposed <VmRSS in kB> <processor time in ms>".
class ExposeWatcher : public QObject
{
public:
    explicit ExposeWatcher(const char *className) : className(className) { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!done && event->type() == QEvent::Expose && watched->isWindowType()
            && static_cast<QWindow *>(watched)->isExposed() && isWatchedWindow(watched)) {
            done = true;
            std::printf("exposed %lld %.1f\n", residentKilobytes(), processorMilliseconds());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

    // The processor time the process has used so far, which a busy machine
    // does not stretch as it stretches the time on the clock.
    static double processorMilliseconds()
    {
        timespec used {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
    }

private:
    bool isWatchedWindow(QObject *window) const
    {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            if (widget->windowHandle() == window && widget->inherits(className))
                return true;
        }
        return false;
    }

    const char *className;
    bool done = false;
};
