#ifndef PANELRY_FORMHELPERS_H
#define PANELRY_FORMHELPERS_H

class QHBoxLayout;
class QWidget;

// Sets a boolean dynamic property that the style sheet selects on and
// re-polishes the widget, so that the matching rules apply at once. An
// unchanged value leaves the widget as it is.
void restyleWithProperty(QWidget *widget, const char *property, bool value);

// A horizontal layout on owner without spacing or margins.
QHBoxLayout *createTightRowLayout(QWidget *owner);

#endif // PANELRY_FORMHELPERS_H
