#include "panelry/checkboxmaketfieldview.h"

#include <QHBoxLayout>

CheckBoxMaketFieldView::CheckBoxMaketFieldView(QFrame *parent) : StandardMaketFieldView(parent)
{
    layoutContent->removeWidget(frameView);
    layoutHeader->insertWidget(1, frameView);
    frameHeader->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    frameContent->deleteLater();
    frameContent = nullptr;
}
