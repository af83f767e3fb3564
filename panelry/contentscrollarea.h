#ifndef PANELRY_CONTENTSCROLLAREA_H
#define PANELRY_CONTENTSCROLLAREA_H

#include "panelry/panelry_export.h"

#include <QScrollArea>

// Holds a content that sizes its window: as high as the content at its
// width, yet ready to shrink to a few lines and scroll when the window is
// given less room than that. A content wider than the room scrolls
// sideways instead of being cut, and a widget of the content that takes
// the keyboard is scrolled into view.
class PANELRY_EXPORT ContentScrollArea : public QScrollArea
{
public:
    explicit ContentScrollArea(QWidget *parent);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void showFocusWidget(QWidget *focus);
};

#endif // PANELRY_CONTENTSCROLLAREA_H
