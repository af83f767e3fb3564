#ifndef PLATFORM_LEDGERPANE_LISTROWFRAME_H
#define PLATFORM_LEDGERPANE_LISTROWFRAME_H

#include "platform/ledgerpane/ledgerpane_export.h"

#include <QFrame>

// A row of the point list that opens something when clicked. It tells the
// style sheet whether the mouse is over it ("hovered"), whether it is the
// keyboard's current row ("focused") and whether its form is open
// ("selected").
class LEDGERPANE_EXPORT ListRowFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ListRowFrame(QWidget *parent = nullptr);

    void setFocusedRow(bool focused);
    void setSelectedRow(bool selected);
    // Rows that move, change or appear under a pointer that stands still get
    // no enter or leave event: the list tells each row what lies under the
    // pointer now (null for nothing of this program).
    void followPointer(const QWidget *underPointer);

signals:
    void clicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

#endif
