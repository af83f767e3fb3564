#ifndef PANELRY_STANDARDMAKETFIELDVIEW_H
#define PANELRY_STANDARDMAKETFIELDVIEW_H

#include "panelry/abstractmaketfieldview.h"

#include <QPointer>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The library's caption frame: a header row (required mark, caption,
// description) above the editor row. The style sheet selects on the object
// names below, on "highlighted" of labelCaption and on "border" of the frame.
class PANELRY_EXPORT StandardMaketFieldView : public AbstractMaketFieldView
{
    Q_OBJECT
public:
    explicit StandardMaketFieldView(QWidget *parent);

    QString caption() const override;
    void setCaption(const QString &caption) override;
    bool required() const override;
    void setRequired(bool required) override;
    bool isCaptionHighlighted() const override;
    void setCaptionHighlighted(bool highlighted) const override;
    QString description() const override;
    void setDescription(const QString &description) override;
    void setView(QWidget *view) override;
    void viewPopup(IPopup *popup) override;
    void closePopup(IPopup *popup) override;

    void setBorderEnable(bool enabled);

protected:
    QVBoxLayout *verticalLayout = nullptr;
    QFrame *frameHeader = nullptr;
    QHBoxLayout *layoutHeader = nullptr;
    QLabel *labelRequiredIndicator = nullptr;
    QLabel *labelCaption = nullptr;
    QLabel *labelDescription = nullptr;
    // Guarded: the check-box layout deletes the editor row.
    QPointer<QFrame> frameContent;
    QHBoxLayout *layoutContent = nullptr;
    QFrame *frameView = nullptr;
    QHBoxLayout *layoutView = nullptr;
    QFrame *frameBottom = nullptr;
    QHBoxLayout *layoutBottom = nullptr;

private:
    void buildForm();
    void buildHeader();
    void buildContent();
    void buildBottom();
};

#endif // PANELRY_STANDARDMAKETFIELDVIEW_H
