#include "panelry/grouppushbuttonvariantfieldview.h"

#include <QPushButton>

GroupPushButtonVariantFieldView::GroupPushButtonVariantFieldView(int columns)
    : GroupButtonVariantFieldView(columns)
{ }

GroupPushButtonVariantFieldView::GroupPushButtonVariantFieldView(
    int columns, AbstractMaketFieldView *maket)
    : GroupButtonVariantFieldView(columns, maket)
{ }

QAbstractButton *GroupPushButtonVariantFieldView::createButton() const
{
    return new QPushButton(nullptr);
}
