#include "panelry/extentedmaketfieldview.h"

#include "panelry/formhelpers.h"

#include <QHBoxLayout>

ExtentedMaketFieldView::ExtentedMaketFieldView(QWidget *parent) : StandardMaketFieldView(parent)
{
    buildAdditionalWidgetFrame();
    layoutContent->addWidget(additionalWidgetFrame_);
}

ExtentedMaketFieldView::ExtentedMaketFieldView(QWidget *additionalWidget, QFrame *parent)
    : StandardMaketFieldView(parent)
{
    buildAdditionalWidgetFrame();
    if (additionalWidget)
        setWidget(additionalWidget);
    layoutContent->addWidget(additionalWidgetFrame_);
}

void ExtentedMaketFieldView::buildAdditionalWidgetFrame()
{
    additionalWidgetFrame_ = new QFrame(nullptr);
    additionalWidgetFrame_->setObjectName(QStringLiteral("frameAdditionalWidget"));
    additionalWidgetFrame_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    createTightRowLayout(additionalWidgetFrame_)->setAlignment(Qt::AlignRight);
}

void ExtentedMaketFieldView::setWidget(QWidget *widget)
{
    if (additionalWidget_) {
        qWarning("ExtentedMaketFieldView: Widget is already exists");
        return;
    }
    additionalWidget_ = widget;
    additionalWidgetFrame_->layout()->addWidget(widget);
}
