#include "panelry/customdateedit.h"

#include "panelry/customlineedit.h"

CustomDateEdit::CustomDateEdit(QWidget *parent) : QDateEdit(parent)
{
    auto *edit = new CustomLineEdit(nullptr);
    setLineEdit(edit);
    connect(edit, &QLineEdit::returnPressed, this, &CustomDateEdit::returnPressed);
}

void CustomDateEdit::wheelEvent(QWheelEvent *event)
{
    if (ignoreWheelEvent_)
        QWidget::wheelEvent(event);
    else
        QDateTimeEdit::wheelEvent(event);
}
