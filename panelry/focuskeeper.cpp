#include "panelry/focuskeeper.h"

void FocusKeeper::note(QWidget *area)
{
    m_noted = area->focusWidget();
}

void FocusKeeper::giveBack(QWidget *standIn)
{
    QWidget *focus = m_noted ? m_noted.data() : standIn;
    m_noted = nullptr;
    if (focus && focus->isEnabled() && focus->isVisibleTo(focus->window()))
        focus->setFocus(Qt::OtherFocusReason);
}
