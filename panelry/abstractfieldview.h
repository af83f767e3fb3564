#ifndef PANELRY_ABSTRACTFIELDVIEW_H
#define PANELRY_ABSTRACTFIELDVIEW_H

#include "panelry/panelry_export.h"

#include <QFrame>
#include <QVariant>

class AbstractMaketFieldView;
class QHBoxLayout;

// One form field: an editor inside a caption frame with a typed value.
// changed() follows every change of the value, edited() only the user's; the
// empty value is a null QVariant.
class PANELRY_EXPORT AbstractFieldView : public QFrame
{
    Q_OBJECT
public:
    AbstractFieldView();
    explicit AbstractFieldView(AbstractMaketFieldView *maket);
    ~AbstractFieldView() override;

    AbstractMaketFieldView *maket() const { return maket_; }

    virtual void setValue(const QVariant &value) = 0;
    virtual QVariant value() const = 0;
    virtual bool isEmpty() const = 0;

signals:
    void changed(QVariant value);
    void edited(QVariant value);
    void returnPressed();
    void editingFinished();

protected:
    // Puts the editor into a frame of the given object name, makes it the
    // view's focus proxy and hands the frame to the caption frame.
    QHBoxLayout *setEditor(QWidget *editor, const char *frameName);

private:
    AbstractMaketFieldView *maket_ = nullptr;
};

#endif // PANELRY_ABSTRACTFIELDVIEW_H
