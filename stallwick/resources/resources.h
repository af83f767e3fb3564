#ifndef STALLWICK_RESOURCES_RESOURCES_H
#define STALLWICK_RESOURCES_RESOURCES_H

// The program's compiled-in resources: its look (style sheet, icon theme,
// fonts) and its translation.
class QString;
class QTranslator;

namespace StallwickResources {

// Registers every resource file of this static library; without it the
// linker drops them. Safe to call more than once.
void initResources();

// Puts the program's look on the running QApplication: registers both fonts
// (with "Noto Mono" standing in for "Droid Sans Mono"), selects the icon
// theme "red" under ":/interface/themes/icons" and applies the style sheet
// ":/interface/themes/red.qss" (none when it cannot be opened).
void applyLook();

// Loads Qt's own translation of the language (the texts of its file dialog,
// its network error messages) from the folder where Qt keeps its
// translations (Debian's qttranslations5-l10n); false when there is none.
bool loadQtTranslation(QTranslator &translator, const QString &language);

} // namespace StallwickResources

#endif // STALLWICK_RESOURCES_RESOURCES_H
