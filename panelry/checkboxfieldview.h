#ifndef PANELRY_CHECKBOXFIELDVIEW_H
#define PANELRY_CHECKBOXFIELDVIEW_H

#include "panelry/abstractfieldview.h"

class QCheckBox;

// A check box field: its value is true while checked, else null.
class PANELRY_EXPORT CheckBoxFieldView : public AbstractFieldView
{
    Q_OBJECT
public:
    CheckBoxFieldView();
    explicit CheckBoxFieldView(AbstractMaketFieldView *maket);

    void setValue(const QVariant &value) override;
    QVariant value() const override;
    bool isEmpty() const override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onCheckBoxToggled(bool checked);

private:
    void build();

    QCheckBox *checkBox_ = nullptr;
    bool valueGuard_ = false;
};

#endif // PANELRY_CHECKBOXFIELDVIEW_H
