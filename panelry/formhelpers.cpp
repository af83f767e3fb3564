#include "panelry/formhelpers.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVariant>
#include <QWidget>

void restyleWithProperty(QWidget *widget, const char *property, bool value)
{
    widget->style()->unpolish(widget);
    widget->setProperty(property, value);
    widget->style()->polish(widget);
}

QHBoxLayout *createTightRowLayout(QWidget *owner)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}
