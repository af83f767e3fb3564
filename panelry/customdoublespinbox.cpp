#include "panelry/customdoublespinbox.h"

#include "panelry/customlineedit.h"

CustomDoubleSpinBox::CustomDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    auto *edit = new CustomLineEdit(nullptr);
    setLineEdit(edit);
    connect(edit, &QLineEdit::returnPressed, this, &CustomDoubleSpinBox::returnPressed);
}

void CustomDoubleSpinBox::wheelEvent(QWheelEvent *event)
{
    if (ignoreWheelEvent_)
        QWidget::wheelEvent(event);
    else
        QAbstractSpinBox::wheelEvent(event);
}
