#ifndef PANELRY_CUSTOMSCROLLAREA_H
#define PANELRY_CUSTOMSCROLLAREA_H

#include "panelry/panelry_export.h"

#include <QScrollArea>

// A scroll area whose size hint follows the rows of its content's layout: the
// full hint makes room for every row, the minimum for minVisibleItems rows.
class PANELRY_EXPORT CustomScrollArea : public QScrollArea
{
public:
    explicit CustomScrollArea(QWidget *parent);

    int minVisibleItems() const { return minVisibleItems_; }
    void setMinVisibleItems(int count) { minVisibleItems_ = count; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QSize sizeHint(int count) const;

private:
    int minVisibleItems_ = 3;
};

#endif // PANELRY_CUSTOMSCROLLAREA_H
