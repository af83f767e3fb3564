#ifndef PANELRY_DATEEDITINPUTFIELDVIEW_H
#define PANELRY_DATEEDITINPUTFIELDVIEW_H

#include "panelry/abnstarctinputfieldview.h"

#include <QDate>

class CustomDateEdit;

// A date field without spin buttons that leaves the mouse wheel to the form.
// It is never empty.
class PANELRY_EXPORT DateEditInputFieldView : public AbnstarctInputFieldView
{
public:
    DateEditInputFieldView();
    explicit DateEditInputFieldView(AbstractMaketFieldView *maket);

    void setValue(const QVariant &value) override;
    QVariant value() const override;
    bool isEmpty() const override { return false; }
    void setReadOnly(bool readOnly) override;
    bool readOnly() const override;

private:
    void build();
    void onValueChanged(const QDate &date);

    CustomDateEdit *dateEdit_ = nullptr;
    bool valueGuard_ = false;
};

#endif // PANELRY_DATEEDITINPUTFIELDVIEW_H
