#include "panelry/labelfieldview.h"

#include "panelry/customlabel.h"

#include <QMouseEvent>
#include <QTextDocument>

LabelFieldView::LabelFieldView()
{
    build();
}

LabelFieldView::LabelFieldView(AbstractMaketFieldView *maket) : AbstractFieldView(maket)
{
    build();
}

void LabelFieldView::build()
{
    label_ = new CustomLabel(nullptr);
    label_->setIndent(2);
    label_->installEventFilter(this);
    setEditor(label_, "LabelFieldView");
}

QString LabelFieldView::shownText(const QString &text) const
{
    return trimmed_ ? text.trimmed() : text;
}

void LabelFieldView::setValue(const QVariant &value)
{
    label_->setText(shownText(value.toString()));
    updateToolTip();
    emit changed(this->value());
}

// Outside text stays plain text in the tool tip too.
void LabelFieldView::updateToolTip()
{
    label_->setToolTip(label_->isElided() ? Qt::convertFromPlainText(label_->text()) : QString());
}

QVariant LabelFieldView::value() const
{
    const QString text = shownText(label_->text());
    return text.isEmpty() ? QVariant() : QVariant(text);
}

bool LabelFieldView::isEmpty() const
{
    return label_->text().isEmpty();
}

QString LabelFieldView::placeholder() const
{
    return label_->placeholder();
}

void LabelFieldView::setPlaceholder(const QString &placeholder)
{
    label_->setPlaceholder(placeholder);
}

void LabelFieldView::setClickable(bool clickable)
{
    clickable_ = clickable;
    label_->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool LabelFieldView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label_ && event->type() == QEvent::Resize)
        updateToolTip();
    if (watched == label_ && clickable_ && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && label_->rect().contains(mouse->pos()))
            emit clicked();
    }
    return AbstractFieldView::eventFilter(watched, event);
}
