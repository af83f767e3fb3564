#include "panelry/ipopup.h"

IPopup::~IPopup() = default;
