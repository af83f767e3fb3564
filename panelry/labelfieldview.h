#ifndef PANELRY_LABELFIELDVIEW_H
#define PANELRY_LABELFIELDVIEW_H

#include "panelry/abstractfieldview.h"

class CustomLabel;
class QHBoxLayout;

// A read-only text field, optionally clickable. Its value is the text,
// trimmed unless trimming is off; blank text is the null value. A plain
// text too long for the field is elided, and shown whole in its tool tip.
class PANELRY_EXPORT LabelFieldView : public AbstractFieldView
{
    Q_OBJECT
public:
    LabelFieldView();
    explicit LabelFieldView(AbstractMaketFieldView *maket);

    void setValue(const QVariant &value) override;
    QVariant value() const override;
    bool isEmpty() const override;

    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    bool trimmed() const { return trimmed_; }
    void setTrimmed(bool trimmed) { trimmed_ = trimmed; }
    bool clickable() const { return clickable_; }
    void setClickable(bool clickable);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void clicked();

private:
    void build();
    QString shownText(const QString &text) const;
    void updateToolTip();

    CustomLabel *label_ = nullptr;
    bool trimmed_ = true;
    bool clickable_ = false;
};

#endif // PANELRY_LABELFIELDVIEW_H
