#ifndef PLATFORM_LEDGERPANE_FORMVIEW_H
#define PLATFORM_LEDGERPANE_FORMVIEW_H

#include "panelry/newbasewidget.h"
#include "platform/ledgerpane/iview.h"
#include "platform/ledgerpane/ledgerpane_export.h"

#include <QVariant>

class AbstractFieldView;
class AbstractValidator;
class FieldViewWatcher;
class FieldViewWatcherGroup;
class FielViewNavigationGroup;
class QLabel;
class QVBoxLayout;

// A form of the point list view in the toolkit's frame: its fields one under
// the other, a line for the error of the last request and the main button,
// which is on while the fields are valid (and, when editing, changed).
// Enter moves from field to field and, from the last valid one, presses the
// main button; Tab goes through the fields to the main button.
//
// While its request runs the form waits: it takes no input, its main button
// sends nothing and it cannot be closed. Closing otherwise is the owner's
// business, asked for by closeRequested.
//
// Object names for the style sheet: scrollAreaFields, which holds
// frameFields (the fields), labelError.
class LEDGERPANE_EXPORT FormView : public NewBaseWidget, public IView
{
    Q_OBJECT
public:
    explicit FormView(QWidget *parent = nullptr);

    void setWaitStateEnabled(bool enabled) override;
    QWidget *widget() override;

    // Shows the error of the last request, one of the list's texts
    // (ViewNames), translated now and after each language change; null hides
    // the line.
    void showError(const char *source);
    QString errorText() const;

signals:
    void closeRequested();
    // The main button was pressed with valid fields.
    void accepted();

protected:
    // Adds the field under the others; a watcher joins the form's validity.
    // A field is shown or hidden once added: shown before, it would open as
    // a window of its own and take the keyboard from the program's window.
    void addField(AbstractFieldView *field);
    FieldViewWatcher *watchField(AbstractFieldView *field, AbstractValidator *validator,
        const QVariant &sourceValue = QVariant(), bool compare = false);
    // Lets Enter in a field that has nothing to check (an option) move on
    // as in the watched ones, so that Enter reaches the form's last field.
    void navigateField(AbstractFieldView *field);
    FieldViewWatcherGroup *watchers() const { return m_watchers; }
    // Shows the field and lets its watcher judge it, or hides it and lets
    // its watcher pass it.
    static void setFieldPresent(
        AbstractFieldView *field, FieldViewWatcher *watcher, bool present);
    // Turns the main button on or off from the watchers and canAccept().
    void updateButton();
    // Extra conditions of a form for its main button; true by default.
    virtual bool canAccept() const;
    // The main button's tool tip while it is off; none by default.
    virtual QString disabledButtonToolTip() const;
    virtual void retranslate() = 0;

    void changeEvent(QEvent *event) override;

private:
    void onButtonClicked();
    void onCloseClicked();
    void retranslateMessages();
    void showErrorText();

    QVBoxLayout *m_fieldsLayout = nullptr;
    QLabel *m_labelError = nullptr;
    const char *m_errorSource = nullptr;
    FieldViewWatcherGroup *m_watchers = nullptr;
    FielViewNavigationGroup *m_navigation = nullptr;
};

#endif
