#ifndef PANELRY_CUSTOMCOMBOBOX_H
#define PANELRY_CUSTOMCOMBOBOX_H

#include "panelry/ipopup.h"
#include "panelry/panelry_export.h"

#include <QComboBox>

class CustomLineEdit;

// A read-only combo box with a placeholder. With autoPopup off it only asks
// its owner (needShowPopup / needClosePopup) to open or close its list, so
// that a caption frame can place the list.
class PANELRY_EXPORT CustomComboBox : public QComboBox, public IPopup
{
    Q_OBJECT
public:
    explicit CustomComboBox(QWidget *parent);

    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    bool autoPopup() const { return autoPopup_; }
    void setAutoPopup(bool enabled) { autoPopup_ = enabled; }
    bool ignoreWheelEvent() const { return ignoreWheelEvent_; }
    void setIgnoreWheelEvent(bool ignore) { ignoreWheelEvent_ = ignore; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showPopup() override;
    void hidePopup() override;

    void viewPopup() override;
    void closePopup() override;
    virtual bool popupIsOpen() const override { return popupIsOpen_; }
    QRect popupGeometry() const override;
    void setPopupGeometry(const QRect &geometry) override;

signals:
    void needShowPopup();
    void needClosePopup();
    void editingFinished();
    void returnPressed();
    void popupShown();
    void popupHidden();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void onIndexChanged(int index);

private:
    bool autoPopup_ = true;
    bool ignoreWheelEvent_ = false;
    CustomLineEdit *lineEdit_ = nullptr;
    bool popupIsOpen_ = false;
};

#endif // PANELRY_CUSTOMCOMBOBOX_H
