#include "panelry/abstractmaketfieldview.h"

AbstractMaketFieldView::AbstractMaketFieldView(QWidget *parent) : QFrame(parent) { }
