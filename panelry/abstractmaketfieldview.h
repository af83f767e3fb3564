#ifndef PANELRY_ABSTRACTMAKETFIELDVIEW_H
#define PANELRY_ABSTRACTMAKETFIELDVIEW_H

#include "panelry/panelry_export.h"

#include <QFrame>

class IPopup;

// The caption frame of a form field: required mark, caption, description
// (the validation message) and the row that holds the field's editor.
class PANELRY_EXPORT AbstractMaketFieldView : public QFrame
{
    Q_OBJECT
public:
    explicit AbstractMaketFieldView(QWidget *parent);

    virtual QString caption() const = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual bool required() const = 0;
    virtual void setRequired(bool required) = 0;
    virtual bool isCaptionHighlighted() const = 0;
    virtual void setCaptionHighlighted(bool highlighted) const = 0;
    virtual QString description() const = 0;
    virtual void setDescription(const QString &description) = 0;
    virtual void setView(QWidget *view) = 0;
    virtual void viewPopup(IPopup *popup) = 0;
    virtual void closePopup(IPopup *popup) = 0;
};

#endif // PANELRY_ABSTRACTMAKETFIELDVIEW_H
