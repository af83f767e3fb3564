#ifndef PANELRY_PASSWORDINPUTFIELDVIEW_H
#define PANELRY_PASSWORDINPUTFIELDVIEW_H

#include "panelry/lineeditinputfieldview.h"

class QToolButton;

// A text field for a password: the text starts hidden, an eye button shows
// and hides it, and a generate button asks the owner for a new password.
class PANELRY_EXPORT PasswordInputFieldView : public LineEditInputFieldView
{
    Q_OBJECT
public:
    PasswordInputFieldView();
    explicit PasswordInputFieldView(AbstractMaketFieldView *maket);

    void setVisibleButtonGeneratePassword(bool visible);

signals:
    void generatePasswordClicked();

private slots:
    void onButtonToggled(bool checked);

private:
    void build();
    QToolButton *createToolButton(const char *name) const;

    QToolButton *buttonPassview_ = nullptr;
    QToolButton *buttonPassgen_ = nullptr;
};

#endif // PANELRY_PASSWORDINPUTFIELDVIEW_H
