#include "panelry/abstractvariantfieldview.h"

AbstractVariantFieldView::AbstractVariantFieldView() = default;

AbstractVariantFieldView::AbstractVariantFieldView(AbstractMaketFieldView *maket)
    : AbstractFieldView(maket)
{ }
