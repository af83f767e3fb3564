#include "panelry/comboboxvariantfieldview.h"

#include "panelry/abstractmaketfieldview.h"
#include "panelry/customcombobox.h"

ComboBoxVariantFieldView::ComboBoxVariantFieldView()
{
    build();
}

ComboBoxVariantFieldView::ComboBoxVariantFieldView(AbstractMaketFieldView *maket)
    : AbstractVariantFieldView(maket)
{
    build();
}

void ComboBoxVariantFieldView::build()
{
    comboBox_ = new CustomComboBox(nullptr);
    comboBox_->setMaxVisibleItems(8);
    comboBox_->setFocusPolicy(Qt::WheelFocus);
    comboBox_->setAutoPopup(false);
    comboBox_->setIgnoreWheelEvent(true);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    comboBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLength);
    QT_WARNING_POP

    connect(comboBox_, &CustomComboBox::needShowPopup, this,
        &ComboBoxVariantFieldView::onComboBoxNeedShowPopup);
    connect(comboBox_, &CustomComboBox::needClosePopup, this,
        &ComboBoxVariantFieldView::onComboBoxNeedClosePopup);
    connect(comboBox_, &CustomComboBox::popupHidden, this,
        &ComboBoxVariantFieldView::onComboBoxPopupHidden);
    connect(comboBox_, &CustomComboBox::popupHidden, this, &ComboBoxVariantFieldView::popupHidden);
    connect(comboBox_, &CustomComboBox::popupShown, this, &ComboBoxVariantFieldView::popupShown);
    connect(comboBox_, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &ComboBoxVariantFieldView::onComboBoxChanged);
    connect(comboBox_, qOverload<int>(&QComboBox::activated), this,
        &ComboBoxVariantFieldView::onComboBoxActivated);
    connect(comboBox_, &CustomComboBox::returnPressed, this, &AbstractFieldView::returnPressed);
    connect(comboBox_, &CustomComboBox::editingFinished, this, &AbstractFieldView::editingFinished);

    setEditor(comboBox_, "ComboBoxVariantFieldView");
}

void ComboBoxVariantFieldView::setValue(const QVariant &value)
{
    const QString key = value.toString();
    for (int index = 0; index < comboBox_->count(); ++index) {
        if (comboBox_->itemData(index, Qt::UserRole).toString() == key) {
            comboBox_->setCurrentIndex(index);
            return;
        }
    }
    comboBox_->setCurrentIndex(-1);
}

QVariant ComboBoxVariantFieldView::value() const
{
    const int index = comboBox_->currentIndex();
    return index == -1 ? QVariant() : comboBox_->itemData(index, Qt::UserRole);
}

bool ComboBoxVariantFieldView::isEmpty() const
{
    return comboBox_->currentIndex() == -1;
}

void ComboBoxVariantFieldView::addValue(const QString &key, const QString &text)
{
    comboBox_->addItem(text, QVariant(key));
}

void ComboBoxVariantFieldView::clearValues()
{
    comboBox_->clear();
}

QString ComboBoxVariantFieldView::currentText() const
{
    return comboBox_->currentText();
}

QString ComboBoxVariantFieldView::placeholder() const
{
    return comboBox_->placeholder();
}

void ComboBoxVariantFieldView::setPlaceholder(const QString &placeholder)
{
    comboBox_->setPlaceholder(placeholder);
}

void ComboBoxVariantFieldView::onComboBoxChanged(int index)
{
    emit changed(comboBox_->itemData(index, Qt::UserRole));
}

void ComboBoxVariantFieldView::onComboBoxActivated(int index)
{
    emit edited(comboBox_->itemData(index, Qt::UserRole));
}

void ComboBoxVariantFieldView::onComboBoxNeedShowPopup()
{
    if (comboBox_->count() == 0)
        return;
    maket()->viewPopup(comboBox_);
}

void ComboBoxVariantFieldView::onComboBoxNeedClosePopup()
{
    maket()->closePopup(comboBox_);
}

// The list may close by other means, a click outside for example; the caption
// frame's border and the combo box's state are reset then as well.
void ComboBoxVariantFieldView::onComboBoxPopupHidden()
{
    if (comboBox_->popupIsOpen())
        maket()->closePopup(comboBox_);
}
