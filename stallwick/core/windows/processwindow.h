#pragma once

#include "panelry/newdialogwidget.h"

// The wait dialog without buttons that stands while the program loads: its
// user sets the title, the text and the wait state.
class ProcessWindow : public NewDialogWidget
{
    Q_OBJECT

public:
    explicit ProcessWindow(QWidget *parent = nullptr);
};
