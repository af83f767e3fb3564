#pragma once

#include <QStringList>

class QWidget;

// What the operator reads in a window, checked against the Russian
// translation: English texts for which a Russian text exists, and texts that
// their widget cuts off.
namespace WidgetTexts {

// Every visible text of the widget and its children that is the English source
// of an entry whose Russian text differs from it.
QStringList englishLeft(const QWidget *window);

// Every line of a text (a log) that is, or starts with, the English source of
// an entry whose Russian text differs from it.
QStringList englishLines(const QString &text);

// Lets the layouts waiting to be redone catch up, as they do before the
// window is painted on screen; a screenshot or a check made right after
// showing a window would otherwise see the sizes of the moment before.
void settleLayouts();

// Every visible single-line label or button text that is wider than the room
// its widget has, as "object name: text", and every view whose content is
// wider than itself, as "object name: content wider than its view".
QStringList clipped(const QWidget *window);

}
