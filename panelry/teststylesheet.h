#ifndef PANELRY_TESTSTYLESHEET_H
#define PANELRY_TESTSTYLESHEET_H

#include "panelry/panelry_export.h"

#include <QFrame>

class QApplication;
class QTextEdit;

// Developer frame: edit the application's style sheet and apply it live.
class PANELRY_EXPORT TestStyleSheet : public QFrame
{
    Q_OBJECT
public:
    explicit TestStyleSheet(QApplication *application, QWidget *parent = nullptr);

private slots:
    void onPushButtonClicked();
    void onUpdate();

private:
    QTextEdit *textEdit = nullptr;
    QApplication *application = nullptr;
};

#endif // PANELRY_TESTSTYLESHEET_H
