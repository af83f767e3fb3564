#ifndef PANELRY_CUSTOMLINEEDIT_H
#define PANELRY_CUSTOMLINEEDIT_H

#include "panelry/panelry_export.h"

#include <QLineEdit>

// A line edit that draws its own grey placeholder while it is empty and
// unfocused, and reports when it gains the focus.
class PANELRY_EXPORT CustomLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CustomLineEdit(QWidget *parent);

    QString customPlaceholderText() const { return customPlaceholderText_; }
    void setCustomPlaceholderText(const QString &text);

signals:
    void focused();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString customPlaceholderText_;
};

#endif // PANELRY_CUSTOMLINEEDIT_H
