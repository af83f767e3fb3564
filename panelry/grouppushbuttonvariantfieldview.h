#ifndef PANELRY_GROUPPUSHBUTTONVARIANTFIELDVIEW_H
#define PANELRY_GROUPPUSHBUTTONVARIANTFIELDVIEW_H

#include "panelry/groupbuttonvariantfieldview.h"

// A choice shown as a grid of push buttons.
class PANELRY_EXPORT GroupPushButtonVariantFieldView : public GroupButtonVariantFieldView
{
public:
    explicit GroupPushButtonVariantFieldView(int columns);
    GroupPushButtonVariantFieldView(int columns, AbstractMaketFieldView *maket);

protected:
    QAbstractButton *createButton() const override;
};

#endif // PANELRY_GROUPPUSHBUTTONVARIANTFIELDVIEW_H
