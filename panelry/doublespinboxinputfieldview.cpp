#include "panelry/doublespinboxinputfieldview.h"

#include "panelry/customdoublespinbox.h"

DoubleSpinBoxInputFieldView::DoubleSpinBoxInputFieldView()
{
    build();
}

DoubleSpinBoxInputFieldView::DoubleSpinBoxInputFieldView(AbstractMaketFieldView *maket)
    : AbnstarctInputFieldView(maket)
{
    build();
}

void DoubleSpinBoxInputFieldView::build()
{
    spinBox_ = new CustomDoubleSpinBox(nullptr);
    spinBox_->setObjectName(QStringLiteral("input"));
    spinBox_->setIgnoreWheelEvent(true);
    spinBox_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(spinBox_, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
        &DoubleSpinBoxInputFieldView::onValueChanged);
    connect(spinBox_, &CustomDoubleSpinBox::returnPressed, this, &AbstractFieldView::returnPressed);
    connect(
        spinBox_, &QAbstractSpinBox::editingFinished, this, &AbstractFieldView::editingFinished);
    setEditor(spinBox_, "DoubleSpinBoxInputFieldView");
}

void DoubleSpinBoxInputFieldView::setValue(const QVariant &value)
{
    valueGuard_ = true;
    spinBox_->setValue(value.toDouble());
    valueGuard_ = false;
}

QVariant DoubleSpinBoxInputFieldView::value() const
{
    return QVariant(spinBox_->value());
}

void DoubleSpinBoxInputFieldView::setReadOnly(bool readOnly)
{
    spinBox_->setReadOnly(readOnly);
}

bool DoubleSpinBoxInputFieldView::readOnly() const
{
    return spinBox_->isReadOnly();
}

void DoubleSpinBoxInputFieldView::onValueChanged(double value)
{
    emit changed(QVariant(value));
    if (!valueGuard_)
        emit edited(QVariant(value));
}
