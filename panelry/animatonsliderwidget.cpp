#include "panelry/animatonsliderwidget.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace {

QPropertyAnimation *scaleStep(
    QObject *target, int duration, QEasingCurve::Type curve, double from, double to)
{
    auto *step = new QPropertyAnimation(target, "animationScale", target);
    step->setDuration(duration);
    step->setEasingCurve(curve);
    step->setStartValue(from);
    step->setEndValue(to);
    return step;
}

} // namespace

AnimatonSliderWidget::AnimatonSliderWidget(QWidget *parent)
    : QWidget(parent), m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_changeAnimation = new QPropertyAnimation(this, "animationOpacity", this);
    m_changeAnimation->setDuration(0);
    m_changeAnimation->setEasingCurve(QEasingCurve::InSine);
    m_changeAnimation->setStartValue(1.0);
    m_changeAnimation->setEndValue(0.0);

    m_openCloseGroup = new QSequentialAnimationGroup(this);
    m_openCloseGroup->addAnimation(scaleStep(this, 300, QEasingCurve::OutQuad, 0.1, 1.05));
    m_openCloseGroup->addAnimation(scaleStep(this, 150, QEasingCurve::InOutQuad, 1.05, 1.0));

    connect(m_openCloseGroup, &QAbstractAnimation::finished, this,
        &AnimatonSliderWidget::onOpenAnimationGroupFinished);
    connect(m_changeAnimation, &QAbstractAnimation::finished, this,
        &AnimatonSliderWidget::onChangeAnimationFinished);
}

void AnimatonSliderWidget::setBackground(const QPixmap &background)
{
    m_background = background;
}

void AnimatonSliderWidget::setWidget(QWidget *widget, bool deleteOnRemove)
{
    m_deleteOnRemove = deleteOnRemove;
    if (widget && widget == m_currentWidget)
        return;
    if (!m_currentWidget && widget)
        startOpenAnimation(widget);
    else if (m_currentWidget && widget)
        startChangeAnimation(widget);
    else if (m_currentWidget)
        startCloseAnimation();
}

void AnimatonSliderWidget::setAnimationOpacity(const double &opacity)
{
    m_animationOpacity = opacity;
    update();
}

void AnimatonSliderWidget::setAnimationScale(const double &scale)
{
    m_animationScale = scale;
    update();
}

void AnimatonSliderWidget::forceClose()
{
    if (m_closingAllowed) {
        close();
        return;
    }
    m_closingAllowed = true;
    close();
    m_closingAllowed = false;
}

void AnimatonSliderWidget::grabWidget(QWidget *widget)
{
    m_snapshot = widget->grab();
    m_snapshotGeometry = QRectF(widget->geometry());
}

void AnimatonSliderWidget::placeWidget(QWidget *widget)
{
    m_layout->addWidget(widget, 0, 0, Qt::AlignCenter);
    // Give the panel its place now, so that its picture zooms from the middle.
    m_layout->activate();
    grabWidget(widget);
    widget->hide();
}

void AnimatonSliderWidget::removeCurrentWidget()
{
    QWidget *old = m_currentWidget;
    grabWidget(old);
    m_layout->removeWidget(old);
    if (m_deleteOnRemove)
        old->deleteLater();
    else
        old->hide();
    m_currentWidget = nullptr;
}

void AnimatonSliderWidget::startOpenAnimation(QWidget *widget)
{
    m_currentWidget = widget;
    placeWidget(widget);
    m_openCloseGroup->setDirection(QAbstractAnimation::Forward);
    m_openCloseGroup->start();
}

void AnimatonSliderWidget::startCloseAnimation()
{
    removeCurrentWidget();
    m_openCloseGroup->setDirection(QAbstractAnimation::Backward);
    m_openCloseGroup->start();
}

void AnimatonSliderWidget::startChangeAnimation(QWidget *widget)
{
    removeCurrentWidget();
    m_currentWidget = widget;
    m_changeAnimation->setDirection(QAbstractAnimation::Forward);
    m_changeAnimation->start();
}

void AnimatonSliderWidget::onOpenAnimationGroupFinished()
{
    if (m_openCloseGroup->direction() == QAbstractAnimation::Forward) {
        if (m_currentWidget)
            m_currentWidget->show();
    } else {
        hide();
    }
}

void AnimatonSliderWidget::onChangeAnimationFinished()
{
    if (m_changeAnimation->direction() == QAbstractAnimation::Forward) {
        if (!m_currentWidget)
            return;
        placeWidget(m_currentWidget);
        m_changeAnimation->setDirection(QAbstractAnimation::Backward);
        m_changeAnimation->start();
    } else if (m_currentWidget) {
        m_currentWidget->show();
    }
}

bool AnimatonSliderWidget::isAnimating() const
{
    return m_openCloseGroup->state() == QAbstractAnimation::Running
        || m_changeAnimation->state() == QAbstractAnimation::Running;
}

void AnimatonSliderWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QPointF centre = QRectF(rect()).center();
    const QSizeF background = QSizeF(m_background.size()) / m_background.devicePixelRatioF();
    painter.drawPixmap(
        centre - QPointF(background.width() / 2.0, background.height() / 2.0), m_background);
    painter.fillRect(rect(), QColor(0, 0, 0, 120));
    if (isAnimating() && !m_snapshot.isNull()) {
        painter.setOpacity(m_animationOpacity);
        painter.translate(m_snapshotGeometry.center());
        painter.scale(m_animationScale, m_animationScale);
        const QSizeF size = QSizeF(m_snapshot.size()) / m_snapshot.devicePixelRatioF();
        painter.drawPixmap(QPointF(-size.width() / 2.0, -size.height() / 2.0), m_snapshot);
    }
    event->accept();
}

void AnimatonSliderWidget::closeEvent(QCloseEvent *event)
{
    if (m_closingAllowed)
        event->accept();
    else
        event->ignore();
}
