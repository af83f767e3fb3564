#ifndef STALLWICK_CORE_NEWMAINWINDOW_H
#define STALLWICK_CORE_NEWMAINWINDOW_H

#include "panelry/focuskeeper.h"

#include <QFrame>
#include <QImage>

class AnimatonSliderWidget;
class PaginatorWidget;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QShortcut;
class QTimer;
class QToolButton;
class QVBoxLayout;

// The window of a signed-in operator: a header with the search box and the
// buttons, the point list as content, the paginator at the bottom, and an
// overlay that shows a form, the settings or the smart-card page over a
// blurred picture of the window. While the overlay shows something, the
// header, the list, the paginator and the window's shortcuts are off.
//
// Object names for the style sheet: NewMainWindow, frameHeader, frameSearch,
// toolButtonOpenSearch, lineEditSearch, toolButtonClearSearch,
// pushButtonOpenSettings, toolButtonOpenSmartCard, pushButtonAddPoint,
// frameContent, frameBottom.
class NewMainWindow : public QFrame
{
    Q_OBJECT
public:
    NewMainWindow(QWidget *content, QWidget *paginator, QWidget *parent = nullptr);

    QString searchText() const;
    void setSmartCardButtonVisible(bool visible);
    // Shows the window maximized over the available area of its screen.
    // Where no window manager maximizes it, it takes that area by itself; on
    // a screen too small for what its layout needs, it is shown normal at
    // that size instead of squeezed. The window takes the keyboard, with the
    // focus in the search box.
    void showMaximizedOnScreen();
    // Switches the window off while a page loads, and on again. A disabled
    // widget drops the keyboard focus; switched on, the window gives it back
    // to the widget that had it, or to the search box when none had it.
    void setBusy(bool busy);
    // Shows widget in the overlay, or closes the overlay for null. A widget
    // the overlay takes away is deleted when deleteOnRemove is set, else
    // hidden.
    void setCentralWidget(QWidget *widget, bool deleteOnRemove);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void addPointClicked();
    void searchClicked(QString text);
    void openSettingsClicked();
    void openSmartCardClicked();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onLineEditSearchReturnEntered();
    void onLineEditSearchTextChanged(QString text);
    void onButtonClearSearchClicked();
    void onEscapePressed();
    void onResizeSettled();

private:
    void setupForm();
    void setupHeader();
    void setupIcons();
    void setupShortcuts(QWidget *paginator);
    void connectHeader();
    void retranslate();
    void coverWithOverlay();
    void stretchOverlay(const QSize &size);
    void setListEnabled(bool enabled);

    QWidget *m_content;
    PaginatorWidget *m_paginator = nullptr;
    QVBoxLayout *m_verticalLayoutMainWindow = nullptr;
    QFrame *m_frameHeader = nullptr;
    QFrame *m_frameSearch = nullptr;
    QToolButton *m_toolButtonOpenSearch = nullptr;
    QLineEdit *m_lineEditSearch = nullptr;
    QToolButton *m_toolButtonClearSearch = nullptr;
    QPushButton *m_pushButtonOpenSettings = nullptr;
    QToolButton *m_toolButtonOpenSmartCard = nullptr;
    QPushButton *m_pushButtonAddPoint = nullptr;
    QFrame *m_frameContent = nullptr;
    QVBoxLayout *m_verticalLayoutContent = nullptr;
    QFrame *m_frameBottom = nullptr;
    QHBoxLayout *m_layoutPaginator = nullptr;

    QList<QShortcut *> m_shortcuts;
    AnimatonSliderWidget *m_overlay = nullptr;
    // A widget is shown in the overlay; false also while the overlay closes.
    bool m_formShown = false;
    QImage m_blurredPicture;
    QTimer *m_settleTimer = nullptr;
    FocusKeeper m_focusKeeper;
};

#endif
