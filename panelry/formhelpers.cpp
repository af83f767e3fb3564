#include "panelry/formhelpers.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVariant>
#include <QWidget>

void restyleWithProperty(QWidget *widget, const char *property, bool value)
{
    // The style sheet's rules depend on the value only: an unchanged value
    // needs no new polish, which keeps re-styling cheap on every keystroke.
    const QVariant current = widget->property(property);
    if (current.isValid() && current.toBool() == value)
        return;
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
