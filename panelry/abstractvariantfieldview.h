#ifndef PANELRY_ABSTRACTVARIANTFIELDVIEW_H
#define PANELRY_ABSTRACTVARIANTFIELDVIEW_H

#include "panelry/abstractfieldview.h"

// A choice among keyed entries: the text of an entry is shown, its key is the
// field's value (null while nothing is selected).
class PANELRY_EXPORT AbstractVariantFieldView : public AbstractFieldView
{
    Q_OBJECT
public:
    AbstractVariantFieldView();
    explicit AbstractVariantFieldView(AbstractMaketFieldView *maket);

    virtual void addValue(const QString &key, const QString &text) = 0;
    virtual void clearValues() = 0;
    virtual QString currentText() const = 0;
};

#endif // PANELRY_ABSTRACTVARIANTFIELDVIEW_H
