#include "panelry/abnstarctinputfieldview.h"

AbnstarctInputFieldView::AbnstarctInputFieldView() = default;

AbnstarctInputFieldView::AbnstarctInputFieldView(AbstractMaketFieldView *maket)
    : AbstractFieldView(maket)
{ }
