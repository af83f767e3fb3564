#ifndef PANELRY_CUSTOMLABEL_H
#define PANELRY_CUSTOMLABEL_H

#include <QLabel>

// A label that shows a grey placeholder while its text is empty. A plain
// one-line text is one line high also while empty, and a text longer than
// the label's room is elided at the right, so that the label neither grows
// nor pushes its neighbours aside when a text is set.
class CustomLabel : public QLabel
{
public:
    explicit CustomLabel(QWidget *parent);

    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString &placeholder);

    // Whether the text is drawn shortened.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isOneLine() const;
    QRect textArea() const;
    QSize withOneLineHeight(QSize size) const;

    QString placeholder_;
};

#endif // PANELRY_CUSTOMLABEL_H
