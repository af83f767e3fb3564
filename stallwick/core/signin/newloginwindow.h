/*
 * Declares the sign-in window, which holds the operator's input behind getters and setters while
 * its signals tell the sign-in process what the operator asked for. createFields builds the field
 * views and createWatchers then builds the checks on them, in that order.
 */
#pragma once

#include "stallwick/core/storage/account.h"

#include "panelry/fieldviewwatcher.h"
#include "panelry/fieldviewwatchergroup.h"
#include "panelry/newbasewidget.h"

#include <QList>
#include <QModelIndex>

class FieldViewList;
class FielViewNavigationGroup;
class GroupRadioButtonVariantFieldView;
class LineEditInputFieldView;
class PasswordInputFieldView;
class QCompleter;
class QStandardItemModel;
class QToolButton;
class VerificationTypeFieldAdditionView;

// The sign-in window: agent number, operator login, password and how the
// sign-in is confirmed (a one-time code by SMS, or the operator's key file).
// It only checks the input; the sign-in process acts on its signals.
class NewLoginWindow : public NewBaseWidget
{
    Q_OBJECT

public:
    explicit NewLoginWindow(QWidget *parent = nullptr);
    ~NewLoginWindow() override;

    void setAccounts(const QList<Account> &accounts);
    QString number() const;
    void setNumber(const QString &number);
    QString login() const;
    void setLogin(const QString &login);
    // The password as checked (trimmed); reading it empties the field.
    QString password();
    QString keyPath() const;
    void setKeyPath(const QString &keyPath);
    int verificationType() const;
    void setVerificationType(int type);
    void retranslate();

signals:
    // Sent only when every check passes, after the key file has been checked again.
    void loginClicked();
    // Sent straight from the create-key button, which is enabled while number, login and password
    // are valid.
    void updateKeyClicked();
    void openSettingsClicked();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void onAccountCompleterActivated(const QModelIndex &index);
    void onVerificationTypeFieldChanged(QVariant value);
    void onFieldWatcherStateChanged(FieldViewWatcher::State state);
    void onGroupStateChanged(FieldViewWatcherGroup::State state);
    // Follows keyWatcherGroup and enables the create-key button.
    void onGroupStateChanged2(FieldViewWatcherGroup::State state);
    void onOpenKeyClicked();
    void onLoginClicked();

private:
    void createFields();
    void createWatchers();
    FieldViewWatcher *createWatcher(AbstractFieldView *field, AbstractValidator *validator);
    void createSettingsButton();
    // Reruns the type's check when the key path changes and before a sign-in.
    void checkKey();
    void focusFirstEmptyField();
    void updateAccountItemTexts();
    QString disabledReasons(const FieldViewWatcherGroup *group) const;

    QCompleter *completer = nullptr;
    // Holds one item per remembered account, with number, login, key path and type in their own
    // roles.
    QStandardItemModel *accountModel = nullptr;
    FieldViewList *fieldViewList = nullptr;
    LineEditInputFieldView *numberFieldView = nullptr;
    LineEditInputFieldView *loginFieldView = nullptr;
    PasswordInputFieldView *passwordFieldView = nullptr;
    GroupRadioButtonVariantFieldView *verificationTypeFieldView = nullptr;
    VerificationTypeFieldAdditionView *verificationTypeFieldAdditionView = nullptr;
    FieldViewWatcher *numberWatcher = nullptr;
    FieldViewWatcher *loginWatcher = nullptr;
    FieldViewWatcher *passwordWatcher = nullptr;
    FieldViewWatcher *verificationTypeWatcher = nullptr;
    // Drives "Enter" from all four watchers.
    FieldViewWatcherGroup *watcherGroup = nullptr;
    // Holds the number, login and password watchers without the type, and drives the create-key
    // button.
    FieldViewWatcherGroup *keyWatcherGroup = nullptr;
    // Steps through the three text fields; its end tries to sign in.
    FielViewNavigationGroup *navigationGroup = nullptr;
    QToolButton *settingsButton = nullptr;
};
