#pragma once

// An operator's steps through the whole program, run inside the program's own
// event loop (Startup::run) and the nested loops of its dialogs: each step
// waits until its condition holds, then acts.

#include "stallwick/core/startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class ProgramScript : public QObject
{
public:
    // Exit code of the program's loop when a step waited in vain.
    static constexpr int StepTimedOut = 98;

    // Waits until condition holds (at most the step time), then acts.
    void waitFor(const QString &what, const std::function<bool()> &condition,
        const std::function<void()> &action = {})
    {
        steps.append({ what, condition, action });
    }

    // Runs the program with the steps; the program's exit code.
    int run(int stepTime = 30000)
    {
        this->stepTime = stepTime;
        connect(&ticker, &QTimer::timeout, this, [this] { tick(); });
        ticker.start(50);
        clock.start();
        const int code = Startup::run();
        ticker.stop();
        return code;
    }

    // What the step that timed out waited for; empty when none did.
    QString failure;
    int stepsDone = 0;

private:
    struct Step
    {
        QString what;
        std::function<bool()> condition;
        std::function<void()> action;
    };

    // An action may open a dialog that waits in a nested loop; it runs from
    // its own timer event so that this one keeps ticking.
    void tick()
    {
        if (stepsDone >= steps.size())
            return;
        const Step &step = steps.at(stepsDone);
        if (step.condition()) {
            if (step.action)
                QTimer::singleShot(0, this, step.action);
            ++stepsDone;
            clock.restart();
        } else if (clock.elapsed() > stepTime) {
            failure = step.what;
            ticker.stop();
            QCoreApplication::exit(StepTimedOut);
        }
    }

    QList<Step> steps;
    QTimer ticker;
    QElapsedTimer clock;
    int stepTime = 30000;
};
