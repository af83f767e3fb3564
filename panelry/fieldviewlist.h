#ifndef PANELRY_FIELDVIEWLIST_H
#define PANELRY_FIELDVIEWLIST_H

#include "panelry/panelry_export.h"

#include <QList>
#include <QWidget>

class AbstractFieldView;
class CustomScrollArea;
class QFrame;
class QVBoxLayout;

// A scrolling column of field views that keeps room for at least
// minVisibleFields() rows.
class PANELRY_EXPORT FieldViewList : public QWidget
{
public:
    explicit FieldViewList(QWidget *parent);

    virtual void addFieldView(AbstractFieldView *field);
    int count() const { return fields_.count(); }
    AbstractFieldView *at(int index) const;
    void setVisibleField(AbstractFieldView *field, bool visible);
    bool isFieldVisible(AbstractFieldView *field) const;
    int minVisibleFields() const;
    void setMinVisibleFields(int count);
    void updateContentGeometry();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();

    QVBoxLayout *verticalLayout = nullptr;
    QFrame *frameContent = nullptr;
    QVBoxLayout *layoutContent = nullptr;
    CustomScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QVBoxLayout *layoutFields = nullptr;
    QList<AbstractFieldView *> fields_;
};

#endif // PANELRY_FIELDVIEWLIST_H
