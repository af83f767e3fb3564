#ifndef PANELRY_CHECKBOXMAKETFIELDVIEW_H
#define PANELRY_CHECKBOXMAKETFIELDVIEW_H

#include "panelry/standardmaketfieldview.h"

// The caption frame of a check box: one row of required mark, editor,
// caption and description.
class PANELRY_EXPORT CheckBoxMaketFieldView : public StandardMaketFieldView
{
    Q_OBJECT
public:
    explicit CheckBoxMaketFieldView(QFrame *parent);
};

#endif // PANELRY_CHECKBOXMAKETFIELDVIEW_H
