#include "panelry/customlabel.h"

#include "panelry/placeholderpainter.h"

CustomLabel::CustomLabel(QWidget *parent) : QLabel(parent) { }

void CustomLabel::setPlaceholder(const QString &placeholder)
{
    placeholder_ = placeholder;
    update();
}

void CustomLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (text().isEmpty() && !placeholder_.isEmpty())
        paintPlaceholder(this, placeholder_);
}
