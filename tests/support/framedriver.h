#ifndef TESTS_SUPPORT_FRAMEDRIVER_H
#define TESTS_SUPPORT_FRAMEDRIVER_H

// Helpers for tests that drive frames waiting in a nested event loop.

#include "panelry/newbasedialogwidget.h"
#include "panelry/newheaderwidget.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace FrameDriver {

// The first visible top-level widget of type T, for dialogs that a static
// function creates itself.
template<class T> T *visibleTopLevel()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *typed = qobject_cast<T *>(widget)) {
            if (typed->isVisible())
                return typed;
        }
    }
    return nullptr;
}

template<class T> int countTopLevels()
{
    int count = 0;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (qobject_cast<T *>(widget))
            ++count;
    }
    return count;
}

// Runs the step once the nested loop that the caller enters next is running;
// a step bound to a context object is dropped when that object is deleted.
inline void later(std::function<void()> step, QObject *context = qApp)
{
    QTimer::singleShot(0, context, std::move(step));
}

// Shows, activates and waits for the frame so that key presses reach it.
inline bool activate(QWidget *frame)
{
    frame->activateWindow();
    return QTest::qWaitForWindowActive(frame);
}

// Makes other the active window; for null, leaves no window of the program
// active.
inline bool makeActive(QWidget *other)
{
    if (other) {
        other->show();
        return activate(other);
    }
    QApplication::setActiveWindow(nullptr);
    return !QApplication::activeWindow();
}

// The owner window and the title of a message dialog.
struct OwnedMessage
{
    QPointer<QWidget> owner;
    QString title;
};

// Notes the owner and title of the dialog of type Dialog that the caller
// opens next, then ends it.
template<class Dialog> void noteOwnerOfNext(OwnedMessage *seen)
{
    later([seen] {
        Dialog *dialog = visibleTopLevel<Dialog>();
        if (!dialog)
            return;
        seen->owner = dialog->ownerWindow();
        seen->title = dialog->headerWidget()->title();
        emit dialog->closeClicked();
    });
}

// Ends every frame that still waits after the given time, so that a broken
// test fails instead of hanging.
class Watchdog : public QObject
{
public:
    explicit Watchdog(int milliseconds = 5000)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { endWaitingFrames(); });
        m_timer.start(milliseconds);
    }

    bool fired() const { return m_fired; }

private:
    void endWaitingFrames()
    {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *frame = qobject_cast<NewBaseDialogWidget *>(widget);
            if (frame && frame->isVisible()) {
                m_fired = true;
                emit frame->closeClicked();
            }
        }
    }

    QTimer m_timer;
    bool m_fired = false;
};

} // namespace FrameDriver

#endif // TESTS_SUPPORT_FRAMEDRIVER_H
