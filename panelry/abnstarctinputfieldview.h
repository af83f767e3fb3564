#ifndef PANELRY_ABNSTARCTINPUTFIELDVIEW_H
#define PANELRY_ABNSTARCTINPUTFIELDVIEW_H

#include "panelry/abstractfieldview.h"

// A field view whose editor can be made read-only.
class PANELRY_EXPORT AbnstarctInputFieldView : public AbstractFieldView
{
    Q_OBJECT
public:
    AbnstarctInputFieldView();
    explicit AbnstarctInputFieldView(AbstractMaketFieldView *maket);

    virtual void setReadOnly(bool readOnly) = 0;
    virtual bool readOnly() const = 0;
};

#endif // PANELRY_ABNSTARCTINPUTFIELDVIEW_H
