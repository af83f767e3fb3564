#ifndef PANELRY_NEWBASEDIALOGWIDGET_H
#define PANELRY_NEWBASEDIALOGWIDGET_H

#include "panelry/newbasewidget.h"

class QEventLoop;

// Frame whose exec() waits in a nested event loop and tells which control
// ended it: 1 the main button, 0 the left button, 2 the close button or Esc.
// The frame is not modal by itself; callers set the modality they want.
class PANELRY_EXPORT NewBaseDialogWidget : public NewBaseWidget
{
    Q_OBJECT
public:
    explicit NewBaseDialogWidget(QWidget *parent = nullptr);
    ~NewBaseDialogWidget() override;

    // A window not sized by its caller is first shown as high as its content
    // at the width it is shown with.
    void setVisible(bool visible) override;

public slots:
    // Shows the frame and waits. The frame may be deleted or closed by the
    // window system meanwhile: exec() then returns 2. A call made while
    // another exec() of the same frame waits is refused and returns 2.
    int exec();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onButtonClicked();
    void onLeftButtonClicked();
    void onCloseClicked();

private:
    void fitToContent();
    void finish(int result);

    int m_result = 0;
    QEventLoop *m_loop = nullptr;
};

#endif // PANELRY_NEWBASEDIALOGWIDGET_H
