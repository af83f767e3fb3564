#ifndef PANELRY_COMBOBOXVARIANTFIELDVIEW_H
#define PANELRY_COMBOBOXVARIANTFIELDVIEW_H

#include "panelry/abstractvariantfieldview.h"

class CustomComboBox;

// A choice shown as a drop-down list that the caption frame places over the
// editor row.
class PANELRY_EXPORT ComboBoxVariantFieldView : public AbstractVariantFieldView
{
    Q_OBJECT
public:
    ComboBoxVariantFieldView();
    explicit ComboBoxVariantFieldView(AbstractMaketFieldView *maket);

    void setValue(const QVariant &value) override;
    QVariant value() const override;
    bool isEmpty() const override;
    void addValue(const QString &key, const QString &text) override;
    void clearValues() override;
    QString currentText() const override;

    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);

signals:
    void popupShown();
    void popupHidden();

private slots:
    void onComboBoxChanged(int index);
    void onComboBoxActivated(int index);
    void onComboBoxNeedShowPopup();
    void onComboBoxNeedClosePopup();
    void onComboBoxPopupHidden();

private:
    void build();

    CustomComboBox *comboBox_ = nullptr;
};

#endif // PANELRY_COMBOBOXVARIANTFIELDVIEW_H
