#ifndef PANELRY_NEWBASEWIDGET_H
#define PANELRY_NEWBASEWIDGET_H

#include "panelry/panelry_export.h"

#include <QFrame>
#include <QPoint>

class NewHeaderWidget;
class QHBoxLayout;
class QLabel;
class QMovie;
class QPushButton;
class QScreen;
class QShortcut;
class QStackedWidget;

// Frameless, translucent window frame: a header, one content widget, a
// large main button with two side buttons under it, and a wait state that
// swaps the main button for an animation and disables the frame.
//
// Shown as a window, the frame paints every pixel of itself: where no X
// compositing manager runs, a translucent pixel left unpainted shows black.
// The row of the side buttons takes no room while both are hidden, so the
// window ends with the main button.
//
// A window that neither its caller nor the operator has placed opens centred
// on the screen under the cursor: without a window manager it would open at
// the screen's top-left corner. A window whose size its caller did not set
// ends where its content ends, also when its content changes height.
//
// Tab goes through the content first, then to the main button and the side
// buttons, also where the frame is part of another window and hands its
// focus to its first field.
class PANELRY_EXPORT NewBaseWidget : public QFrame
{
    Q_OBJECT
public:
    explicit NewBaseWidget(QWidget *parent = nullptr);

    NewHeaderWidget *headerWidget();

    // Places the content widget once; later calls are refused with a warning.
    void setContentWidget(QWidget *widget);
    QWidget *contentWidget() const { return m_contentWidget; }

    void setCloseEnabled(bool enabled);
    bool isCloseEnabled() const { return m_closeEnabled; }
    void setEscCloseEnabled(bool enabled);
    bool escCloseEnabled() const { return m_escCloseEnabled; }

    void setWaitStateEnabled(bool enabled);
    bool isWaitStateEnabled() const;
    void setWaitPicture(const QString &fileName);

    void setButtonText(const QString &text);
    QString buttonText() const;
    void setLeftButtonText(const QString &text);
    QString leftButtonText() const;
    void setRightButtonText(const QString &text);
    QString rightButtonText() const;

    void setButtonEnabled(bool enabled);
    bool isButtonEnabled() const;
    void setLeftButtonEnabled(bool enabled);
    bool isLeftButtonEnabled() const;
    void setRightButtonEnabled(bool enabled);
    bool isRightButtonEnabled();

    void setLeftButtonVisible(bool visible);
    bool leftButtonIsVisible() const;
    void setRightButtonVisible(bool visible);
    bool rightButtonIsVisible() const;

    void setButtonToolTip(const QString &toolTip);
    QString buttonToolTip() const;

    void setVisible(bool visible) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void buttonClicked();
    void leftButtonClicked();
    void rightButtonClicked();
    void closeClicked();

public slots:
    void forceClose();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // The screen a window of its own opens on: the one under the cursor.
    QScreen *screenUnderCursor() const;
    // Moves the window so that its centre lies at centre, as far as area
    // leaves room for it.
    void placeCentred(const QPoint &centre, const QRect &area);

private:
    void setupForm();
    QWidget *setupButtonPages();
    QHBoxLayout *setupBottomRow();
    void updateBottomRow();
    void fitHeightToContent();
    void placeButtonsAfterContent();
    void dragHeader(QEvent *event);
    QMovie *waitMovie();

    QHBoxLayout *m_layoutHeader = nullptr;
    QHBoxLayout *m_layoutContent = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    QWidget *m_pageNoWaitState = nullptr;
    QWidget *m_pageWaitState = nullptr;
    QPushButton *m_pushButton = nullptr;
    QLabel *m_labelWait = nullptr;
    QPushButton *m_pushButtonLeft = nullptr;
    QPushButton *m_pushButtonRight = nullptr;
    QHBoxLayout *m_layoutBottom = nullptr;

    QPoint m_dragAnchor;
    NewHeaderWidget *m_header = nullptr;
    QWidget *m_contentWidget = nullptr;
    bool m_closeEnabled = false;
    bool m_escCloseEnabled = true;
    QShortcut *m_escShortcut = nullptr;
    QString m_waitPicture = QStringLiteral(":/img/wait.gif");
    QMovie *m_waitMovie = nullptr;
};

#endif // PANELRY_NEWBASEWIDGET_H
