#include "panelry/checkboxfieldview.h"

#include <QCheckBox>
#include <QKeyEvent>

CheckBoxFieldView::CheckBoxFieldView()
{
    build();
}

CheckBoxFieldView::CheckBoxFieldView(AbstractMaketFieldView *maket) : AbstractFieldView(maket)
{
    build();
}

void CheckBoxFieldView::build()
{
    checkBox_ = new QCheckBox(nullptr);
    connect(checkBox_, &QCheckBox::toggled, this, &CheckBoxFieldView::onCheckBoxToggled);
    checkBox_->installEventFilter(this);
    setEditor(checkBox_, "CheckBoxFieldView");
}

void CheckBoxFieldView::setValue(const QVariant &value)
{
    valueGuard_ = true;
    checkBox_->setChecked(value.toBool());
    valueGuard_ = false;
}

QVariant CheckBoxFieldView::value() const
{
    return checkBox_->isChecked() ? QVariant(true) : QVariant();
}

bool CheckBoxFieldView::isEmpty() const
{
    return !checkBox_->isChecked();
}

void CheckBoxFieldView::onCheckBoxToggled(bool)
{
    emit changed(value());
    if (!valueGuard_)
        emit edited(value());
}

bool CheckBoxFieldView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == checkBox_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit returnPressed();
                emit editingFinished();
            }
        } else if (event->type() == QEvent::FocusOut) {
            emit editingFinished();
        }
    }
    return AbstractFieldView::eventFilter(watched, event);
}
