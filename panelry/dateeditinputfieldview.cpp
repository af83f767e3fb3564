#include "panelry/dateeditinputfieldview.h"

#include "panelry/customdateedit.h"

DateEditInputFieldView::DateEditInputFieldView()
{
    build();
}

DateEditInputFieldView::DateEditInputFieldView(AbstractMaketFieldView *maket)
    : AbnstarctInputFieldView(maket)
{
    build();
}

void DateEditInputFieldView::build()
{
    dateEdit_ = new CustomDateEdit(nullptr);
    dateEdit_->setObjectName(QStringLiteral("input"));
    dateEdit_->setIgnoreWheelEvent(true);
    dateEdit_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(dateEdit_, &QDateEdit::dateChanged, this, &DateEditInputFieldView::onValueChanged);
    connect(dateEdit_, &CustomDateEdit::returnPressed, this, &AbstractFieldView::returnPressed);
    connect(
        dateEdit_, &QAbstractSpinBox::editingFinished, this, &AbstractFieldView::editingFinished);
    setEditor(dateEdit_, "DateEditInputFieldView");
}

void DateEditInputFieldView::setValue(const QVariant &value)
{
    valueGuard_ = true;
    dateEdit_->setDate(value.toDate());
    valueGuard_ = false;
}

QVariant DateEditInputFieldView::value() const
{
    return QVariant(dateEdit_->date());
}

void DateEditInputFieldView::setReadOnly(bool readOnly)
{
    dateEdit_->setReadOnly(readOnly);
}

bool DateEditInputFieldView::readOnly() const
{
    return dateEdit_->isReadOnly();
}

void DateEditInputFieldView::onValueChanged(const QDate &date)
{
    emit changed(QVariant(date));
    if (!valueGuard_)
        emit edited(QVariant(date));
}
