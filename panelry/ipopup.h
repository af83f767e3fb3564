#ifndef PANELRY_IPOPUP_H
#define PANELRY_IPOPUP_H

#include "panelry/panelry_export.h"

#include <QRect>

// A widget with a drop-down list that its caption frame opens, places and
// closes.
class PANELRY_EXPORT IPopup
{
public:
    virtual ~IPopup();

    virtual void viewPopup() = 0;
    virtual void closePopup() = 0;
    virtual bool popupIsOpen() const = 0;
    virtual QRect popupGeometry() const = 0;
    virtual void setPopupGeometry(const QRect &geometry) = 0;
};

#endif // PANELRY_IPOPUP_H
