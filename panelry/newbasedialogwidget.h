#ifndef PANELRY_NEWBASEDIALOGWIDGET_H
#define PANELRY_NEWBASEDIALOGWIDGET_H

#include "panelry/newbasewidget.h"

#include <QPointer>

class QEventLoop;
class QScreen;

// Frame whose exec() waits in a nested event loop and tells which control
// ended it: 1 the main button, 0 the left button, 2 the close button or Esc.
// The frame is not modal by itself; callers set the modality they want.
//
// Made without a parent, the frame is a dialog window. It belongs to its
// owner window when it has one: it is that window's transient window (a
// window manager keeps it above its owner), opens centred over it and is
// raised again whenever the program shows or raises the owner, so that
// without a window manager too it never falls behind. Without an owner it
// opens centred on the screen. It is never taller than the available area
// of its screen. Closed by exec(), it gives the keyboard back to its owner.
class PANELRY_EXPORT NewBaseDialogWidget : public NewBaseWidget
{
    Q_OBJECT
public:
    explicit NewBaseDialogWidget(QWidget *parent = nullptr);
    ~NewBaseDialogWidget() override;

    // The window of owner is taken; null for none.
    void setOwnerWindow(QWidget *owner);
    QWidget *ownerWindow() const;

    // A window not sized by its caller is first shown as high as its content
    // at the width it is shown with. Each time it is shown, a window not moved
    // since it was last placed is placed over its owner again.
    void setVisible(bool visible) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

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
    void fitIntoScreen(const QRect &area);
    void placeOverOwner(const QRect &area);
    void attachToOwner();
    QScreen *targetScreen() const;
    void finish(int result);

    int m_result = 0;
    QEventLoop *m_loop = nullptr;
    QPointer<QWidget> m_owner;
    // Where the frame last placed itself; a frame found elsewhere was moved
    // by its caller or dragged by the operator and stays there.
    QPoint m_placedAt;
    bool m_placed = false;
};

#endif // PANELRY_NEWBASEDIALOGWIDGET_H
