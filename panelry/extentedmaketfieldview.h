#ifndef PANELRY_EXTENTEDMAKETFIELDVIEW_H
#define PANELRY_EXTENTEDMAKETFIELDVIEW_H

#include "panelry/standardmaketfieldview.h"

// The standard caption frame with one additional widget right of the editor.
class PANELRY_EXPORT ExtentedMaketFieldView : public StandardMaketFieldView
{
    Q_OBJECT
public:
    explicit ExtentedMaketFieldView(QWidget *parent);
    ExtentedMaketFieldView(QWidget *additionalWidget, QFrame *parent);

    void setWidget(QWidget *widget);
    QWidget *widget() const { return additionalWidget_; }

private:
    void buildAdditionalWidgetFrame();

    QFrame *additionalWidgetFrame_ = nullptr;
    QWidget *additionalWidget_ = nullptr;
};

#endif // PANELRY_EXTENTEDMAKETFIELDVIEW_H
