#pragma once

#include "panelry/fieldviewwatcher.h"
#include "panelry/newbasewidget.h"

class LineEditInputFieldView;

// Asks for the one-time code that the server sent to the operator's phone.
// "Continue" is enabled while a code is typed; Esc, like the close button,
// gives up the code.
class VerificationCodeWindow : public NewBaseWidget
{
    Q_OBJECT

public:
    explicit VerificationCodeWindow(const QString &phone, QWidget *parent = nullptr);

    // The code as typed (trimmed); reading it empties the field.
    QString code();

private slots:
    void onCodeFieldReturnPressed();
    void onCodeWatcherStateChanged(FieldViewWatcher::State state);

private:
    LineEditInputFieldView *codeFieldView = nullptr;
};
