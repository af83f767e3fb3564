#pragma once

// What a widget's tool tip shows when the pointer rests on it: the tool tip
// is asked for as the application asks, and its text read as a tool tip
// reads it (markup when it looks like markup).

#include <QCoreApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace ToolTipText {

inline QString shownFor(QWidget *widget)
{
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(widget, &help);
    const QString tip = QToolTip::text();
    QToolTip::hideText();
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument shown;
    shown.setHtml(tip);
    return shown.toPlainText();
}

} // namespace ToolTipText
