#ifndef PANELRY_CLICKANIMATIONWIDGET_H
#define PANELRY_CLICKANIMATIONWIDGET_H

#include "panelry/panelry_export.h"

#include <QFrame>
#include <QMargins>
#include <QVariant>

class QHBoxLayout;
class QPixmap;
class QVariantAnimation;

// Wraps a widget as a button: its picture shrinks while pressed, springs
// back with a small overshoot when released, then clicked() follows.
class PANELRY_EXPORT ClickAnimationWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ClickAnimationWidget(QWidget *content, QWidget *parent = nullptr);
    ~ClickAnimationWidget() override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onPressAnimationValueChanged(QVariant value);
    void onPressAnimationFinished();
    void onReleaseAnimationValueChanged(QVariant value);
    void onReleaseAnimationFinished();

private:
    void zoom(double k);
    double pressedValue() const;
    void startPressAnimation();
    void startReleaseAnimation();

    QWidget *m_content = nullptr;
    QVariantAnimation *m_pressAnimation = nullptr;
    QVariantAnimation *m_releaseAnimation = nullptr;
    QMargins m_baseMargins { 10, 10, 10, 10 };
    int m_width = -1;
    int m_height = -1;
    QPixmap *m_snapshot = nullptr;
    bool m_clickInside = false;
    bool m_released = false;
    bool m_pressed = false;
};

#endif // PANELRY_CLICKANIMATIONWIDGET_H
