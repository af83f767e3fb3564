#include "panelry/framehelpers.h"

#include <QHBoxLayout>
#include <QWidget>

QWidget *createNamedWidget(const char *name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QHBoxLayout *createNamedRowLayout(QWidget *owner, const char *name, int spacing)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}
