#ifndef PANELRY_CUSTOMLABEL_H
#define PANELRY_CUSTOMLABEL_H

#include <QLabel>

// A label that shows a grey placeholder while its text is empty.
class CustomLabel : public QLabel
{
public:
    explicit CustomLabel(QWidget *parent);

    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString &placeholder);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString placeholder_;
};

#endif // PANELRY_CUSTOMLABEL_H
