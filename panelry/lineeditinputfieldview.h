/*
 * Declares the single-line text field built on CustomLineEdit. Its editor and the row layout it
 * sits in are open to subclasses through the protected accessors.
 */
#ifndef PANELRY_LINEEDITINPUTFIELDVIEW_H
#define PANELRY_LINEEDITINPUTFIELDVIEW_H

#include "panelry/abnstarctinputfieldview.h"

class CustomLineEdit;
class QCompleter;

// A single-line text field. Its value is the text, trimmed of surrounding
// white space unless trimming is off; blank text is the null value.
class PANELRY_EXPORT LineEditInputFieldView : public AbnstarctInputFieldView
{
    Q_OBJECT
public:
    LineEditInputFieldView();
    explicit LineEditInputFieldView(AbstractMaketFieldView *maket);

    void setValue(const QVariant &value) override;
    QVariant value() const override;
    bool isEmpty() const override;
    void setReadOnly(bool readOnly) override;
    bool readOnly() const override;

    void setCompleter(QCompleter *completer);
    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    bool trimmed() const { return trimmed_; }
    // Changing it leaves the text already in the editor as it is; it applies from the next
    // setValue() and to every read of value().
    void setTrimmed(bool trimmed) { trimmed_ = trimmed; }
    QString mask() const;
    void setMask(const QString &mask);

protected:
    CustomLineEdit *lineEdit() const { return lineEdit_; }
    QHBoxLayout *editorLayout() const { return layout_; }

private slots:
    void onLineEditTextChanged(QString text);
    void onLineEditTextEdited(QString text);

private:
    void build();
    QString shownText(const QString &text) const;

    // The row layout returned by setEditor() when the editor was placed; null until build() has
    // run.
    QHBoxLayout *layout_ = nullptr;
    CustomLineEdit *lineEdit_ = nullptr;
    bool trimmed_ = true;
};

#endif // PANELRY_LINEEDITINPUTFIELDVIEW_H
