#ifndef PANELRY_DOUBLESPINBOXINPUTFIELDVIEW_H
#define PANELRY_DOUBLESPINBOXINPUTFIELDVIEW_H

#include "panelry/abnstarctinputfieldview.h"

class CustomDoubleSpinBox;

// A number field without spin buttons that leaves the mouse wheel to the
// form. It is never empty.
class PANELRY_EXPORT DoubleSpinBoxInputFieldView : public AbnstarctInputFieldView
{
    Q_OBJECT
public:
    DoubleSpinBoxInputFieldView();
    explicit DoubleSpinBoxInputFieldView(AbstractMaketFieldView *maket);

    void setValue(const QVariant &value) override;
    QVariant value() const override;
    bool isEmpty() const override { return false; }
    void setReadOnly(bool readOnly) override;
    bool readOnly() const override;

private slots:
    void onValueChanged(double value);

private:
    void build();

    CustomDoubleSpinBox *spinBox_ = nullptr;
    bool valueGuard_ = false;
};

#endif // PANELRY_DOUBLESPINBOXINPUTFIELDVIEW_H
