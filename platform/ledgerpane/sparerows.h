#ifndef PLATFORM_LEDGERPANE_SPAREROWS_H
#define PLATFORM_LEDGERPANE_SPAREROWS_H

#include <QWidget>

// The list keeps the rows of a longer page for the pages after it. A spare
// row is hidden and also disabled: switching the window off and on around a
// page load then passes it by, and a hidden row shows neither state.
namespace SpareRows {

inline void setInUse(QWidget *row, bool used)
{
    if (used) {
        row->setEnabled(true);
        row->show();
    } else {
        row->hide();
        row->setEnabled(false);
    }
}

} // namespace SpareRows

#endif
