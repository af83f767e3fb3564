#ifndef PANELRY_GROUPBUTTONVARIANTFIELDVIEW_H
#define PANELRY_GROUPBUTTONVARIANTFIELDVIEW_H

#include "panelry/abstractvariantfieldview.h"

#include <QButtonGroup>
#include <QList>

class QAbstractButton;
class QGridLayout;

// A choice shown as a grid of checkable buttons, filled row by row. The arrow
// keys move the selection inside the grid and wrap at its edges; Tab enters
// and leaves the grid at the checked button.
class PANELRY_EXPORT GroupButtonVariantFieldView : public AbstractVariantFieldView
{
    Q_OBJECT
public:
    explicit GroupButtonVariantFieldView(int columns);
    GroupButtonVariantFieldView(int columns, AbstractMaketFieldView *maket);

    void setValue(const QVariant &value) override;
    QVariant value() const override;
    bool isEmpty() const override;
    void addValue(const QString &key, const QString &text) override;
    void clearValues() override;
    QString currentText() const override;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    virtual QAbstractButton *createButton() const = 0;

private slots:
    void onButtonToggled(QAbstractButton *button, bool checked);

private:
    struct Entry
    {
        int row;
        int column;
        QString key;
    };

    void build(int columns);
    void moveFocusTo(QAbstractButton *button);
    void uncheckAll();
    bool handleKeyPress(QAbstractButton *button, int key);
    QAbstractButton *buttonAt(int row, int column) const;
    QAbstractButton *neighbour(const Entry &entry, int key) const;
    bool anyButtonHasFocus() const;

    QFrame *editorFrame_ = nullptr;
    QGridLayout *grid_ = nullptr;
    QButtonGroup group_;
    QList<Entry> entries_;
    int columns_ = 1;
    bool valueGuard_ = false;
};

#endif // PANELRY_GROUPBUTTONVARIANTFIELDVIEW_H
