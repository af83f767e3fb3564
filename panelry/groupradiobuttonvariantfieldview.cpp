#include "panelry/groupradiobuttonvariantfieldview.h"

#include <QRadioButton>

GroupRadioButtonVariantFieldView::GroupRadioButtonVariantFieldView(int columns)
    : GroupButtonVariantFieldView(columns)
{ }

GroupRadioButtonVariantFieldView::GroupRadioButtonVariantFieldView(
    int columns, AbstractMaketFieldView *maket)
    : GroupButtonVariantFieldView(columns, maket)
{ }

QAbstractButton *GroupRadioButtonVariantFieldView::createButton() const
{
    return new QRadioButton(nullptr);
}
