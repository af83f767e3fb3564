#include "panelry/clickanimationwidget.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>

#include <cmath>

ClickAnimationWidget::ClickAnimationWidget(QWidget *content, QWidget *parent)
    : QFrame(parent)
    , m_content(content)
    , m_pressAnimation(new QVariantAnimation(this))
    , m_releaseAnimation(new QVariantAnimation(this))
{
    m_pressAnimation->setDuration(100);
    m_releaseAnimation->setDuration(150);
    connect(m_pressAnimation, &QVariantAnimation::valueChanged, this,
        &ClickAnimationWidget::onPressAnimationValueChanged);
    connect(m_pressAnimation, &QVariantAnimation::finished, this,
        &ClickAnimationWidget::onPressAnimationFinished);
    connect(m_releaseAnimation, &QVariantAnimation::valueChanged, this,
        &ClickAnimationWidget::onReleaseAnimationValueChanged);
    connect(m_releaseAnimation, &QVariantAnimation::finished, this,
        &ClickAnimationWidget::onReleaseAnimationFinished);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(m_baseMargins);
    layout->addWidget(m_content);
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
}

ClickAnimationWidget::~ClickAnimationWidget()
{
    delete m_snapshot;
}

void ClickAnimationWidget::zoom(double k)
{
    // Nothing to scale before the widget has a size.
    if (m_width <= 0 || m_height <= 0)
        return;
    const int d = static_cast<int>(std::trunc(m_width * k * 0.5));
    const int e = m_height * d / m_width;
    layout()->setContentsMargins(m_baseMargins.left() - d, m_baseMargins.top() - e,
        m_baseMargins.right() - d, m_baseMargins.bottom() - e);
    repaint();
}

double ClickAnimationWidget::pressedValue() const
{
    if (m_width <= 0)
        return 0.0;
    return -double(m_baseMargins.left() + m_baseMargins.right()) / m_width;
}

void ClickAnimationWidget::startPressAnimation()
{
    m_pressAnimation->setStartValue(0.0);
    m_pressAnimation->setEndValue(pressedValue());
    m_pressAnimation->start();
}

void ClickAnimationWidget::startReleaseAnimation()
{
    m_releaseAnimation->setStartValue(pressedValue());
    m_releaseAnimation->setEndValue(0.0);
    m_releaseAnimation->start();
}

void ClickAnimationWidget::mousePressEvent(QMouseEvent *)
{
    m_pressed = true;
    if (m_snapshot)
        return;
    m_snapshot = new QPixmap(m_content->grab());
    startPressAnimation();
}

void ClickAnimationWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_released = true;
    const QPoint point(qRound(event->localPos().x()), qRound(event->localPos().y()));
    m_clickInside = QRect(0, 0, width(), height()).contains(point);
    if (!m_pressed)
        startReleaseAnimation();
}

void ClickAnimationWidget::onPressAnimationValueChanged(QVariant value)
{
    zoom(value.toDouble());
}

void ClickAnimationWidget::onPressAnimationFinished()
{
    m_pressed = false;
    if (m_released)
        startReleaseAnimation();
}

void ClickAnimationWidget::onReleaseAnimationValueChanged(QVariant value)
{
    const double span
        = m_releaseAnimation->endValue().toDouble() - m_releaseAnimation->startValue().toDouble();
    if (span == 0.0) {
        zoom(0.0);
        return;
    }
    zoom(-span * std::sin(3.0 * (M_PI / 2.0) * value.toDouble() / span));
}

void ClickAnimationWidget::onReleaseAnimationFinished()
{
    m_released = false;
    delete m_snapshot;
    m_snapshot = nullptr;
    repaint();
    if (m_clickInside)
        emit clicked();
}

void ClickAnimationWidget::resizeEvent(QResizeEvent *event)
{
    m_width = width();
    m_height = height();
    QFrame::resizeEvent(event);
}

void ClickAnimationWidget::paintEvent(QPaintEvent *event)
{
    if (m_snapshot) {
        if (m_content->isVisible())
            m_content->hide();
        const QMargins margins = layout()->contentsMargins();
        const QSize area(width() - margins.left() - margins.right(),
            height() - margins.top() - margins.bottom());
        if (!area.isEmpty()) {
            QPainter painter(this);
            const QPixmap picture
                = m_snapshot->scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawPixmap(QPoint(margins.left(), margins.top()), picture);
        }
    } else if (m_content->isHidden()) {
        m_content->show();
    }
    QFrame::paintEvent(event);
}
