#ifndef PANELRY_PLACEHOLDERPAINTER_H
#define PANELRY_PLACEHOLDERPAINTER_H

#include "panelry/panelry_export.h"

#include <QFont>
#include <QString>

class QWidget;

// Draws a grey placeholder text, left-aligned and vertically centred over a
// widget that has already painted itself. A text too wide for the widget is
// drawn in a smaller font, down to two thirds of the widget's, and elided at
// the right only when even that is too wide.
void paintPlaceholder(QWidget *widget, const QString &placeholder);

// The font the placeholder is drawn in, and whether it is drawn whole.
PANELRY_EXPORT QFont placeholderFont(const QWidget *widget, const QString &placeholder);
PANELRY_EXPORT bool placeholderFits(const QWidget *widget, const QString &placeholder);

#endif // PANELRY_PLACEHOLDERPAINTER_H
