#ifndef PANELRY_NEWHEADERWIDGET_H
#define PANELRY_NEWHEADERWIDGET_H

#include "panelry/panelry_export.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;

// Header row of a frame: title, an optional extra widget, close button.
class PANELRY_EXPORT NewHeaderWidget : public QFrame
{
    Q_OBJECT
public:
    explicit NewHeaderWidget(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

    // Places the extra widget once; later calls are refused with a warning.
    void setWidget(QWidget *widget);
    QWidget *widget() const { return m_widget; }

    void setCloseButtonVisible(bool visible);
    bool isCloseButtonVisible() const;

signals:
    void closeClicked();

private:
    void setupForm();

    QLabel *m_labelTitle = nullptr;
    QHBoxLayout *m_layoutContent = nullptr;
    QToolButton *m_toolButtonClose = nullptr;
    QWidget *m_widget = nullptr;
};

#endif // PANELRY_NEWHEADERWIDGET_H
