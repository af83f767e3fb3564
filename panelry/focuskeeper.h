#ifndef PANELRY_FOCUSKEEPER_H
#define PANELRY_FOCUSKEEPER_H

#include "panelry/panelry_export.h"

#include <QPointer>
#include <QWidget>

// A widget switched off drops the keyboard focus, and switched on again it
// gets it back from nobody: the keyboard is gone until Tab is pressed. The
// keeper notes which widget had the focus before such a time and gives it
// back afterwards.
class PANELRY_EXPORT FocusKeeper
{
public:
    // Notes the widget within area that has the focus, or would have it
    // once area's window is active.
    void note(QWidget *area);
    // Gives the focus to the widget noted, or to standIn when none was noted
    // or it is gone; the widget must be able to take it (enabled and shown
    // in its window). Forgets the widget noted.
    void giveBack(QWidget *standIn);

private:
    QPointer<QWidget> m_noted;
};

#endif // PANELRY_FOCUSKEEPER_H
