#pragma once

#include "stallwick/core/storage/account.h"

#include "client/reply.h"

#include <QList>
#include <QObject>
#include <QPointer>

class IAccess;
class KeyManager;
class NewDialogWidget;
class NewLoginWindow;
class SettingsWindow;
class QWidget;

// One sign-in of the operator: the sign-in window (and the settings window in
// its place), the sign-in through the client, and on request a new operator
// key after it. finished() when signed in, canceled() when the operator
// closed the sign-in window.
class AuthorizationProcess : public QObject
{
    Q_OBJECT

public:
    // Takes over the settings window.
    AuthorizationProcess(
        IAccess *access, SettingsWindow *settingsWindow, QObject *parent = nullptr);
    ~AuthorizationProcess() override;

    void setAccounts(const QList<Account> &accounts);
    void setAccount(const Account &account);
    Account account() const;

    // Hides the current window while the message is shown.
    void showInfo(const QString &title, const QString &text, bool isError);
    // An error message once the event loop runs again, over the window shown
    // then.
    void showInfoLater(const QString &title, const QString &text);
    // Shows widget in place of the current window, at its position.
    void showWidget(QWidget *widget);
    void backToLogin();
    // The base path (without ".private.key") of the new operator key chosen
    // by the operator; empty when the dialog was canceled.
    QString selectKeySavePath(const QString &startPath);

signals:
    void finished();
    void canceled();

public slots:
    void start();

private slots:
    void onAccessConnected(const Reply &reply);
    void onAccessKeyUpdated(const Reply &reply);
    void onAccessKeyChecked(const Reply &reply);
    void onAccessSessionEnded();
    void onLoginWindowLoginClicked();
    void onLoginWindowUpdateKeyClicked();
    void onLoginWindowOpenSettingsClicked();
    void onLoginWindowCloseClicked();
    void onSettingsWindowSaveClicked();
    void onSettingsWindowCloseClicked();

private:
    void signIn(int signInMode);
    bool settleOpenKey();
    bool takeKeyLeftBehind();
    void renewKey();
    void startRenewalFor(const Account &renewer);
    QString chooseKeyBasePath();
    bool mayReplaceKeyFiles(const QString &basePath);
    bool askToReplace(const QString &question);
    int runDialog(NewDialogWidget *dialog);
    bool saveKey();
    void showFileFailure();
    void checkServerKey();
    void keepNewKey();
    void putOldKeyBack();
    void reportBothKeysKept(const QString &error);
    // After a key was settled at a sign-in: the sign-in goes on as asked.
    void goOnAfterSettling();
    QString previousKeyPath() const;

    IAccess *access = nullptr;
    int mode = 0;
    KeyManager *keyManager = nullptr;
    QPointer<QWidget> currentWidget;
    NewLoginWindow *loginWindow = nullptr;
    SettingsWindow *settingsWindow = nullptr;
    enum class Stage {
        Editing, // the operator works in the windows
        Waiting, // a sign-in or a key upload waits for the client
        Finished, // finished() or canceled() was sent
    };
    Stage stage = Stage::Editing;
    // Where the new operator key is written; kept for a repeated upload.
    QString keyBasePath;
    // The sign-in window's agent number, login and key file for which the
    // held key was made.
    Account renewalAccount;
    // The remembered sign-ins.
    QList<Account> accounts;
    // An upload of the held key got no whole answer, and the server has not
    // said since which key it holds: the key files of both stay.
    bool renewalUnsettled = false;
    // A read signed with the new key asks the server which key it holds.
    bool keyCheckPending = false;
    // That read settles a key at a sign-in rather than right after its upload.
    bool settlingAtSignIn = false;
    // The error text of the latest failed upload.
    QString uploadError;
};
