#include "panelry/customlineedit.h"

#include "panelry/placeholderpainter.h"

CustomLineEdit::CustomLineEdit(QWidget *parent) : QLineEdit(parent) { }

void CustomLineEdit::setCustomPlaceholderText(const QString &text)
{
    customPlaceholderText_ = text;
    update();
}

void CustomLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit focused();
}

void CustomLineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!hasFocus() && text().isEmpty() && !customPlaceholderText_.isEmpty())
        paintPlaceholder(this, customPlaceholderText_);
}
