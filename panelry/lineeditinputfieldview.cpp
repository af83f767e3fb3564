/*
 * Wraps a CustomLineEdit as an input field. Setters pass straight through to the editor, and
 * value() reads the editor's text back through shownText(), so trimming applies both when a value
 * is set and when it is read. The editor's signals become the field's changed, edited,
 * returnPressed and editingFinished signals; the ones that carry a value send value(), not the raw
 * text.
 */
#include "panelry/lineeditinputfieldview.h"

#include "panelry/customlineedit.h"

#include <QAbstractItemView>
#include <QCompleter>

LineEditInputFieldView::LineEditInputFieldView()
{
    build();
}

LineEditInputFieldView::LineEditInputFieldView(AbstractMaketFieldView *maket)
    : AbnstarctInputFieldView(maket)
{
    build();
}

// Both constructors end here, so every other method may rely on lineEdit_ being set. textChanged
// also fires when setValue() replaces the text, while textEdited fires only for typing.
void LineEditInputFieldView::build()
{
    lineEdit_ = new CustomLineEdit(nullptr);
    lineEdit_->setObjectName(QStringLiteral("input"));
    connect(
        lineEdit_, &QLineEdit::textChanged, this, &LineEditInputFieldView::onLineEditTextChanged);
    connect(lineEdit_, &QLineEdit::textEdited, this, &LineEditInputFieldView::onLineEditTextEdited);
    connect(lineEdit_, &QLineEdit::returnPressed, this, &AbstractFieldView::returnPressed);
    connect(lineEdit_, &QLineEdit::editingFinished, this, &AbstractFieldView::editingFinished);
    layout_ = setEditor(lineEdit_, "LineEditInputFieldView");
}

QString LineEditInputFieldView::shownText(const QString &text) const
{
    return trimmed_ ? text.trimmed() : text;
}

void LineEditInputFieldView::setValue(const QVariant &value)
{
    lineEdit_->setText(shownText(value.toString()));
}

// With trimming on, "  ab " reads back as "ab", and text of only spaces reads as the null
// QVariant.
QVariant LineEditInputFieldView::value() const
{
    const QString text = shownText(lineEdit_->text());
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Looks at the raw text, so a field holding only spaces is not empty although value() is null.
bool LineEditInputFieldView::isEmpty() const
{
    return lineEdit_->text().isEmpty();
}

void LineEditInputFieldView::setReadOnly(bool readOnly)
{
    lineEdit_->setReadOnly(readOnly);
}

bool LineEditInputFieldView::readOnly() const
{
    return lineEdit_->isReadOnly();
}

// Passing null removes the completer, and then no popup is named.
void LineEditInputFieldView::setCompleter(QCompleter *completer)
{
    lineEdit_->setCompleter(completer);
    // The list of suggestions is a window of its own, out of reach of the
    // rules for what lies inside a field: the style sheet finds it by name.
    if (completer)
        completer->popup()->setObjectName(QStringLiteral("completerPopup"));
}

QString LineEditInputFieldView::placeholder() const
{
    return lineEdit_->customPlaceholderText();
}

void LineEditInputFieldView::setPlaceholder(const QString &placeholder)
{
    lineEdit_->setCustomPlaceholderText(placeholder);
}

QString LineEditInputFieldView::mask() const
{
    return lineEdit_->inputMask();
}

void LineEditInputFieldView::setMask(const QString &mask)
{
    lineEdit_->setInputMask(mask);
}

// Typing a trailing space after "ab" emits changed with "ab" again, because the value sent is
// trimmed.
void LineEditInputFieldView::onLineEditTextChanged(QString)
{
    emit changed(value());
}

void LineEditInputFieldView::onLineEditTextEdited(QString)
{
    emit edited(value());
}
