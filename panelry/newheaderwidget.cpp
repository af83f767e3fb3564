#include "panelry/newheaderwidget.h"

#include "panelry/formhelpers.h"
#include "panelry/iconcreater.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

NewHeaderWidget::NewHeaderWidget(QWidget *parent) : QFrame(parent)
{
    setupForm();
    connect(m_toolButtonClose, &QToolButton::clicked, this, &NewHeaderWidget::closeClicked);
}

void NewHeaderWidget::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("HeaderWidget"));
    resize(343, 167);

    QHBoxLayout *layout = createNamedRowLayout(this, "layoutHeader");

    m_labelTitle = new QLabel(this);
    m_labelTitle->setObjectName(QStringLiteral("labelTitle"));

    auto *frameContent = new QFrame(this);
    frameContent->setObjectName(QStringLiteral("frameContent"));
    frameContent->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_layoutContent = createNamedRowLayout(frameContent, "layoutContent");

    m_toolButtonClose = new QToolButton(this);
    m_toolButtonClose->setObjectName(QStringLiteral("toolButtonClose"));
    m_toolButtonClose->setCursor(Qt::PointingHandCursor);
    m_toolButtonClose->setFocusPolicy(Qt::NoFocus);
    m_toolButtonClose->setIcon(IconCreater::create(QStringLiteral("close"), false));
    m_toolButtonClose->setAutoRaise(true);

    layout->addWidget(m_labelTitle);
    layout->addWidget(frameContent);
    layout->addWidget(m_toolButtonClose);
}

void NewHeaderWidget::setTitle(const QString &title)
{
    m_labelTitle->setText(title);
}

QString NewHeaderWidget::title() const
{
    return m_labelTitle->text();
}

void NewHeaderWidget::setWidget(QWidget *widget)
{
    if (m_widget) {
        qWarning("NewHeaderWidget: Widget is already exists");
        return;
    }
    m_widget = widget;
    if (widget)
        m_layoutContent->addWidget(widget);
}

void NewHeaderWidget::setCloseButtonVisible(bool visible)
{
    m_toolButtonClose->setVisible(visible);
}

bool NewHeaderWidget::isCloseButtonVisible() const
{
    return m_toolButtonClose->isVisible();
}
