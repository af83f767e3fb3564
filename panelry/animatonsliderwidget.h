#ifndef PANELRY_ANIMATONSLIDERWIDGET_H
#define PANELRY_ANIMATONSLIDERWIDGET_H

#include "panelry/panelry_export.h"

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QGridLayout;
class QPropertyAnimation;
class QSequentialAnimationGroup;

// Overlay that shows one panel over a dimmed picture of the window behind
// it: the panel zooms in when it opens, zooms out when it closes and is
// swapped at once when another panel replaces it.
class PANELRY_EXPORT AnimatonSliderWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double animationOpacity READ animationOpacity WRITE setAnimationOpacity)
    Q_PROPERTY(double animationScale READ animationScale WRITE setAnimationScale)
public:
    explicit AnimatonSliderWidget(QWidget *parent = nullptr);

    void setBackground(const QPixmap &background);
    // Opens, replaces or (with null) closes the panel. deleteOnRemove tells
    // whether the panel this call removes is deleted later or only hidden.
    void setWidget(QWidget *widget, bool deleteOnRemove);

    double animationOpacity() const { return m_animationOpacity; }
    void setAnimationOpacity(const double &opacity);
    double animationScale() const { return m_animationScale; }
    void setAnimationScale(const double &scale);

public slots:
    void forceClose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onOpenAnimationGroupFinished();
    void onChangeAnimationFinished();

private:
    void grabWidget(QWidget *widget);
    void placeWidget(QWidget *widget);
    void removeCurrentWidget();
    void startOpenAnimation(QWidget *widget);
    void startCloseAnimation();
    void startChangeAnimation(QWidget *widget);
    bool isAnimating() const;

    QGridLayout *m_layout = nullptr;
    QPointer<QWidget> m_currentWidget;
    QPixmap m_background;
    QPixmap m_snapshot;
    QRectF m_snapshotGeometry;
    QPropertyAnimation *m_changeAnimation = nullptr;
    QSequentialAnimationGroup *m_openCloseGroup = nullptr;
    bool m_deleteOnRemove = false;
    bool m_closingAllowed = false;
    double m_animationOpacity = 1.0;
    double m_animationScale = 0.0;
};

#endif // PANELRY_ANIMATONSLIDERWIDGET_H
