#ifndef PANELRY_GROUPRADIOBUTTONVARIANTFIELDVIEW_H
#define PANELRY_GROUPRADIOBUTTONVARIANTFIELDVIEW_H

#include "panelry/groupbuttonvariantfieldview.h"

// A choice shown as a grid of radio buttons.
class PANELRY_EXPORT GroupRadioButtonVariantFieldView : public GroupButtonVariantFieldView
{
public:
    explicit GroupRadioButtonVariantFieldView(int columns);
    GroupRadioButtonVariantFieldView(int columns, AbstractMaketFieldView *maket);

protected:
    QAbstractButton *createButton() const override;
};

#endif // PANELRY_GROUPRADIOBUTTONVARIANTFIELDVIEW_H
