#ifndef PANELRY_FRAMEHELPERS_H
#define PANELRY_FRAMEHELPERS_H

class QHBoxLayout;
class QWidget;

// A plain widget with the object name the style sheet selects on. Giving
// the parent at once spares moving a finished subtree into the window later.
QWidget *createNamedWidget(const char *name, QWidget *parent = nullptr);

// A named horizontal layout on owner with the given spacing and no margins.
QHBoxLayout *createNamedRowLayout(QWidget *owner, const char *name, int spacing = 0);

#endif // PANELRY_FRAMEHELPERS_H
