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

QWidget *createNamedWidget(const char *name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QHBoxLayout *createTightRowLayout(QWidget *owner, int spacing)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QHBoxLayout *createNamedRowLayout(QWidget *owner, const char *name, int spacing)
{
    QHBoxLayout *layout = createTightRowLayout(owner, spacing);
    layout->setObjectName(QLatin1String(name));
    return layout;
}
