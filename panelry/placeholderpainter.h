#ifndef PANELRY_PLACEHOLDERPAINTER_H
#define PANELRY_PLACEHOLDERPAINTER_H

#include <QString>

class QWidget;

// Draws a grey placeholder text, elided at the right, left-aligned and
// vertically centred over a widget that has already painted itself.
void paintPlaceholder(QWidget *widget, const QString &placeholder);

#endif // PANELRY_PLACEHOLDERPAINTER_H
