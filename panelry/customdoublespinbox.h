#ifndef PANELRY_CUSTOMDOUBLESPINBOX_H
#define PANELRY_CUSTOMDOUBLESPINBOX_H

#include "panelry/panelry_export.h"

#include <QDoubleSpinBox>

// A double spin box that reports Return and can leave wheel events to its
// parent, so that a scrolling form scrolls instead of changing the value.
class PANELRY_EXPORT CustomDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit CustomDoubleSpinBox(QWidget *parent);

    bool ignoreWheelEvent() const { return ignoreWheelEvent_; }
    void setIgnoreWheelEvent(bool ignore) { ignoreWheelEvent_ = ignore; }

signals:
    void returnPressed();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    bool ignoreWheelEvent_ = false;
};

#endif // PANELRY_CUSTOMDOUBLESPINBOX_H
