#include "panelry/groupbuttonvariantfieldview.h"

#include "panelry/abstractmaketfieldview.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>

GroupButtonVariantFieldView::GroupButtonVariantFieldView(int columns)
{
    build(columns);
}

GroupButtonVariantFieldView::GroupButtonVariantFieldView(int columns, AbstractMaketFieldView *maket)
    : AbstractVariantFieldView(maket)
{
    build(columns);
}

void GroupButtonVariantFieldView::build(int columns)
{
    group_.setExclusive(true);
    columns_ = qMax(1, columns);
    editorFrame_ = new QFrame(nullptr);
    editorFrame_->setObjectName(QStringLiteral("GroupButtonVariantFieldView"));
    editorFrame_->setFocusPolicy(Qt::WheelFocus);
    grid_ = new QGridLayout(editorFrame_);
    grid_->setSpacing(10);
    grid_->setContentsMargins(0, 0, 0, 0);
    connect(&group_, qOverload<QAbstractButton *, bool>(&QButtonGroup::buttonToggled), this,
        &GroupButtonVariantFieldView::onButtonToggled);
    maket()->setView(editorFrame_);
}

void GroupButtonVariantFieldView::setValue(const QVariant &value)
{
    valueGuard_ = true;
    const QString key = value.toString();
    int id = -1;
    for (int i = 0; i < entries_.count() && id == -1; ++i) {
        if (entries_.at(i).key == key)
            id = i;
    }
    if (id != -1)
        group_.button(id)->setChecked(true);
    else
        uncheckAll();
    valueGuard_ = false;
}

// Leaves the grid without a selection; a value that was there is reported
// gone, so that watchers follow.
void GroupButtonVariantFieldView::uncheckAll()
{
    QAbstractButton *checked = group_.checkedButton();
    if (!checked)
        return;
    group_.setExclusive(false);
    checked->setChecked(false);
    group_.setExclusive(true);
    emit changed(QVariant());
}

QVariant GroupButtonVariantFieldView::value() const
{
    const int id = group_.checkedId();
    return id == -1 ? QVariant() : QVariant(entries_.at(id).key);
}

bool GroupButtonVariantFieldView::isEmpty() const
{
    return group_.checkedId() == -1;
}

QString GroupButtonVariantFieldView::currentText() const
{
    QAbstractButton *checked = group_.checkedButton();
    return checked ? checked->text() : QString();
}

void GroupButtonVariantFieldView::addValue(const QString &key, const QString &text)
{
    QAbstractButton *button = createButton();
    button->setText(text);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->installEventFilter(this);
    const int placed = grid_->count();
    const Entry entry { placed / columns_, placed % columns_, key };
    grid_->addWidget(button, entry.row, entry.column);
    if (entries_.isEmpty())
        moveFocusTo(button);
    else
        button->setFocusPolicy(Qt::NoFocus);
    entries_.append(entry);
    group_.addButton(button, entries_.count() - 1);
}

void GroupButtonVariantFieldView::clearValues()
{
    const bool hadValue = group_.checkedId() != -1;
    const QList<QAbstractButton *> buttons = group_.buttons();
    for (QAbstractButton *button : buttons) {
        group_.removeButton(button);
        grid_->removeWidget(button);
        button->removeEventFilter(this);
        button->deleteLater();
    }
    entries_.clear();
    setFocusProxy(nullptr);
    if (hadValue)
        emit changed(QVariant());
}

// Tab enters the grid at this button and leaves it after this button; the
// other buttons are not reachable by Tab.
void GroupButtonVariantFieldView::moveFocusTo(QAbstractButton *button)
{
    const QList<QAbstractButton *> buttons = group_.buttons();
    for (QAbstractButton *other : buttons)
        other->setFocusPolicy(Qt::NoFocus);
    button->setFocusPolicy(Qt::WheelFocus);
    editorFrame_->setFocusPolicy(Qt::WheelFocus);
    QWidget::setTabOrder(editorFrame_, button);
    editorFrame_->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(button);
    button->setFocus(Qt::OtherFocusReason);
}

void GroupButtonVariantFieldView::onButtonToggled(QAbstractButton *button, bool checked)
{
    if (!checked)
        return;
    moveFocusTo(button);
    emit changed(value());
    if (!valueGuard_)
        emit edited(value());
}

bool GroupButtonVariantFieldView::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || group_.id(button) == -1)
        return AbstractVariantFieldView::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress
        && handleKeyPress(button, static_cast<QKeyEvent *>(event)->key())) {
        return true;
    }
    if (event->type() == QEvent::FocusOut && !anyButtonHasFocus())
        emit editingFinished();
    return AbstractVariantFieldView::eventFilter(watched, event);
}

// Returns true for the arrow keys, which are consumed: the buttons' own arrow
// navigation would otherwise move a second step.
bool GroupButtonVariantFieldView::handleKeyPress(QAbstractButton *button, int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!button->isChecked())
            button->toggle();
        emit returnPressed();
        emit editingFinished();
        return false;
    }
    QAbstractButton *target = neighbour(entries_.at(group_.id(button)), key);
    if (!target)
        return false;
    if (target != button)
        target->toggle();
    return true;
}

QAbstractButton *GroupButtonVariantFieldView::neighbour(const Entry &entry, int key) const
{
    int row = entry.row;
    int column = entry.column;
    switch (key) {
    case Qt::Key_Left:
        column = column == 0 ? grid_->columnCount() - 1 : column - 1;
        while (column > 0 && !buttonAt(row, column))
            --column;
        break;
    case Qt::Key_Right:
        column = column + 1 < grid_->columnCount() && buttonAt(row, column + 1) ? column + 1 : 0;
        break;
    case Qt::Key_Up:
        row = row == 0 ? grid_->rowCount() - 1 : row - 1;
        while (row > 0 && !buttonAt(row, column))
            --row;
        break;
    case Qt::Key_Down:
        row = row + 1 < grid_->rowCount() && buttonAt(row + 1, column) ? row + 1 : 0;
        break;
    default:
        return nullptr;
    }
    return buttonAt(row, column);
}

QAbstractButton *GroupButtonVariantFieldView::buttonAt(int row, int column) const
{
    QLayoutItem *item = grid_->itemAtPosition(row, column);
    return item ? qobject_cast<QAbstractButton *>(item->widget()) : nullptr;
}

bool GroupButtonVariantFieldView::anyButtonHasFocus() const
{
    const QList<QAbstractButton *> buttons = group_.buttons();
    for (QAbstractButton *button : buttons) {
        if (button->hasFocus())
            return true;
    }
    return false;
}
