#ifndef TESTS_PANELRY_TESTEVENTS_H
#define TESTS_PANELRY_TESTEVENTS_H

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// Turns the mouse wheel one notch over the centre of widget and tells whether
// the widget took the event; an ignored wheel event travels on to the parents
// (the scrolling form) when it comes from the window system.
inline bool wheelTakenBy(QWidget *widget)
{
    const QPoint centre = widget->rect().center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
}

#endif // TESTS_PANELRY_TESTEVENTS_H
