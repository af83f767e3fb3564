#ifndef PANELRY_CUSTOMDATEEDIT_H
#define PANELRY_CUSTOMDATEEDIT_H

#include "panelry/panelry_export.h"

#include <QDateEdit>

// A date edit that reports Return and can leave wheel events to its parent,
// so that a scrolling form scrolls instead of changing the date.
class PANELRY_EXPORT CustomDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit CustomDateEdit(QWidget *parent);

    bool ignoreWheelEvent() const { return ignoreWheelEvent_; }
    void setIgnoreWheelEvent(bool ignore) { ignoreWheelEvent_ = ignore; }

signals:
    void returnPressed();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    bool ignoreWheelEvent_ = false;
};

#endif // PANELRY_CUSTOMDATEEDIT_H
