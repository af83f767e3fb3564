#include "stallwick/core/signin/authorizationprocess.h"

#include "stallwick/core/signin/keyfiledialog.h"
#include "stallwick/core/signin/newloginwindow.h"
#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/keymanager.h"
#include "stallwick/core/storage/pendingkeyrecord.h"
#include "stallwick/core/storage/pendingkeys.h"
#include "stallwick/core/storage/sameoperator.h"
#include "stallwick/core/windows/settingswindow.h"

#include "client/iaccess.h"
#include "panelry/newdialogwidget.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The operator's key is written in key BLOB files.
const int OperatorKeyKind = 0;

// The base of the key file names: the chosen name without a key file ending.
// Other dots belong to the name ("agent_ivan.petrov").
QString keyBaseName(const QString &fileName)
{
    for (const char *ending : { ".private.key", ".public.key", ".key" }) {
        if (fileName.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return fileName.chopped(int(qstrlen(ending)));
    }
    return fileName;
}

// A renewal goes on with the same key and files only for the agent number,
// login and key file it was started with.
bool isSameRenewer(const Account &one, const Account &other)
{
    return one.number() == other.number() && one.login() == other.login()
        && one.keyPath() == other.keyPath();
}

// A remembered sign-in confirmed by a code signs with no key: a key path it
// still holds makes no file its own.
bool usesKeyOfAnotherOperator(const Account &remembered, const Account &renewer)
{
    return remembered.verificationType() == Account::Key && !isSameOperator(remembered, renewer);
}

bool isSameFile(const QString &one, const QString &other)
{
    const auto comparable = [](const QString &path) {
        const QFileInfo file(path);
        return file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    };
    return !one.isEmpty() && !other.isEmpty() && comparable(one) == comparable(other);
}

} // namespace

AuthorizationProcess::AuthorizationProcess(
    IAccess *access, SettingsWindow *settingsWindow, QObject *parent)
    : QObject(parent)
    , access(access)
    , keyManager(new KeyManager)
    , loginWindow(new NewLoginWindow)
    , settingsWindow(settingsWindow)
{
    connect(loginWindow, &NewLoginWindow::loginClicked, this,
        &AuthorizationProcess::onLoginWindowLoginClicked);
    connect(loginWindow, &NewLoginWindow::updateKeyClicked, this,
        &AuthorizationProcess::onLoginWindowUpdateKeyClicked);
    connect(loginWindow, &NewLoginWindow::openSettingsClicked, this,
        &AuthorizationProcess::onLoginWindowOpenSettingsClicked);
    connect(loginWindow, &NewBaseWidget::closeClicked, this,
        &AuthorizationProcess::onLoginWindowCloseClicked);
    connect(settingsWindow, &SettingsWindow::saveButtonClicked, this,
        &AuthorizationProcess::onSettingsWindowSaveClicked);
    connect(settingsWindow, &NewBaseWidget::closeClicked, this,
        &AuthorizationProcess::onSettingsWindowCloseClicked);
    connect(access->signaler, &AccessSignaler::connected, this,
        &AuthorizationProcess::onAccessConnected);
    connect(access->signaler, &AccessSignaler::publicKeyUpdated, this,
        &AuthorizationProcess::onAccessKeyUpdated);
    connect(access->signaler, &AccessSignaler::privateKeyChecked, this,
        &AuthorizationProcess::onAccessKeyChecked);
    // Connected after the program's own handlers, which show the message.
    connect(access->signaler, &AccessSignaler::disconnected, this,
        &AuthorizationProcess::onAccessSessionEnded);
    connect(access->signaler, &AccessSignaler::userBlocked, this,
        &AuthorizationProcess::onAccessSessionEnded);
}

// Key files of a renewal that the server never accepted go with the key
// manager; those the server may hold stay.
AuthorizationProcess::~AuthorizationProcess()
{
    delete keyManager;
    delete loginWindow;
    delete settingsWindow;
}

void AuthorizationProcess::setAccounts(const QList<Account> &accounts)
{
    this->accounts = accounts;
    loginWindow->setAccounts(accounts);
}

void AuthorizationProcess::setAccount(const Account &account)
{
    loginWindow->setNumber(account.number());
    loginWindow->setLogin(account.login());
    loginWindow->setKeyPath(account.keyPath());
    loginWindow->setVerificationType(account.verificationType());
}

Account AuthorizationProcess::account() const
{
    Account account;
    account.setNumber(loginWindow->number());
    account.setLogin(loginWindow->login());
    account.setKeyPath(loginWindow->keyPath());
    account.setVerificationType(loginWindow->verificationType());
    return account;
}

void AuthorizationProcess::start()
{
    showWidget(loginWindow);
}

// The text may come from the server: it is shown as plain text.
void AuthorizationProcess::showInfo(const QString &title, const QString &text, bool isError)
{
    runDialog(NewDialogWidget::message(title, text, isError, Qt::PlainText));
}

void AuthorizationProcess::showInfoLater(const QString &title, const QString &text)
{
    QMetaObject::invokeMethod(
        this, [this, title, text] { showInfo(title, text, true); }, Qt::QueuedConnection);
}

// The question names a file and a remembered sign-in: plain text. True for
// "Replace"; the left button, the close button and Esc keep the file.
bool AuthorizationProcess::askToReplace(const QString &question)
{
    NewDialogWidget *dialog = NewDialogWidget::message(
        tr("Key file of another operator"), question, true, Qt::PlainText);
    dialog->setButtonText(tr("Replace"));
    dialog->setLeftButtonText(tr("Cancel"));
    dialog->setLeftButtonVisible(true);
    return runDialog(dialog) == 1;
}

// Runs the dialog, which it deletes, with the current window hidden
// meanwhile; the dialog's exec() result.
int AuthorizationProcess::runDialog(NewDialogWidget *dialog)
{
    if (currentWidget)
        currentWidget->hide();
    const QPointer<AuthorizationProcess> self(this);
    // The hidden window still marks the place of its dialog.
    dialog->setOwnerWindow(currentWidget);
    const QPointer<NewDialogWidget> guarded(dialog);
    const int result = dialog->exec();
    delete guarded;
    if (self && currentWidget)
        currentWidget->show();
    return result;
}

void AuthorizationProcess::showWidget(QWidget *widget)
{
    if (currentWidget && currentWidget != widget) {
        currentWidget->hide();
        widget->move(currentWidget->pos());
    }
    currentWidget = widget;
    widget->show();
    widget->raise();
    widget->activateWindow();
}

void AuthorizationProcess::backToLogin()
{
    stage = Stage::Editing;
    keyCheckPending = false;
    settlingAtSignIn = false;
    loginWindow->setWaitStateEnabled(false);
    showWidget(loginWindow);
}

QString AuthorizationProcess::selectKeySavePath(const QString &startPath)
{
    // Over the sign-in window it belongs to, which waits disabled meanwhile:
    // the dialog, a window of its own, is enabled by itself.
    KeyFileDialog dialog(currentWidget, tr("Save private key"), startPath, QStringLiteral("*.key"));
    dialog.setEnabled(true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QFileInfo file(dialog.selectedFiles().constFirst());
    return file.absolutePath() + QLatin1Char('/') + keyBaseName(file.fileName());
}

void AuthorizationProcess::signIn(int signInMode)
{
    mode = signInMode;
    stage = Stage::Waiting;
    loginWindow->setWaitStateEnabled(true);
    access->login(loginWindow->number(), loginWindow->login(), loginWindow->password());
}

void AuthorizationProcess::onAccessConnected(const Reply &reply)
{
    if (stage != Stage::Waiting)
        return;
    if (!reply.isOk()) {
        stage = Stage::Editing;
        loginWindow->setWaitStateEnabled(false);
        showInfo(tr("Authentication error"), reply.textError(), true);
    } else if (!settleOpenKey()) {
        goOnAfterSettling();
    }
}

// A new key of this operator whose upload got no whole answer, in this
// process or in an earlier run of the program, is settled first, with one
// read signed by it: the sign-in must sign with the key the server holds.
// Only "Create new key" after a lost answer in this process sends the same
// key again instead, and its answer settles it.
bool AuthorizationProcess::settleOpenKey()
{
    const Account signer = account();
    const bool ownOpenKey = renewalUnsettled && isSameOperator(renewalAccount, signer);
    if (ownOpenKey && mode == 1 && keyManager->hasKey())
        return false;
    if (!ownOpenKey && !takeKeyLeftBehind())
        return false;
    settlingAtSignIn = true;
    checkServerKey();
    return true;
}

// The journal's record of this operator's upload left open by an earlier
// run becomes the key manager of this process.
bool AuthorizationProcess::takeKeyLeftBehind()
{
    const Account signer = account();
    std::unique_ptr<PendingKeyRecord> record
        = PendingKeys().takeOperatorKey(signer.number(), signer.login());
    if (!record)
        return false;
    delete keyManager;
    keyManager = new KeyManager(std::move(record));
    const QString privatePath = keyManager->privateKeyPath(OperatorKeyKind);
    keyBasePath = privatePath.left(privatePath.size() - int(qstrlen(".private.key")));
    renewalAccount = signer;
    renewalUnsettled = true;
    return true;
}

void AuthorizationProcess::goOnAfterSettling()
{
    if (mode == 0) {
        stage = Stage::Finished;
        emit finished();
    } else {
        renewKey();
    }
}

// A new key pair, written where the operator chooses, then its public half
// to the server. A repeated attempt of the same operator after a failed
// upload writes the same key to the same place again and sends the same
// public key.
void AuthorizationProcess::renewKey()
{
    startRenewalFor(account());
    if (!keyManager->isSaved(OperatorKeyKind)) {
        if (keyBasePath.isEmpty())
            keyBasePath = chooseKeyBasePath();
        if (keyBasePath.isEmpty()) {
            backToLogin();
            return;
        }
        if (!saveKey()) {
            keyBasePath.clear();
            showFileFailure();
            backToLogin();
            return;
        }
    }
    // Sent once the record says so: whatever becomes of this process, the
    // new key's files stay until the server's answer is known.
    if (!keyManager->markSent()) {
        showFileFailure();
        backToLogin();
        return;
    }
    access->updatePublicKey(keyManager->publicKeyData(OperatorKeyKind));
}

// The held key and its place belong to the operator they were made for:
// another agent number, login or key file gets a key, a key manager and a
// file choice of its own. Files of a renewal that the server left open stay
// where they are when their key manager goes.
void AuthorizationProcess::startRenewalFor(const Account &renewer)
{
    if (keyManager->hasKey() && isSameRenewer(renewer, renewalAccount))
        return;
    delete keyManager;
    keyManager = new KeyManager;
    keyManager->generate(OperatorKeyKind);
    keyBasePath.clear();
    renewalAccount = renewer;
    renewalUnsettled = false;
}

// The operator's choice; empty when the dialog was canceled or the operator
// kept the key files of another remembered operator.
QString AuthorizationProcess::chooseKeyBasePath()
{
    const QString basePath = selectKeySavePath(DataFolder().agentKeyBasePath(loginWindow->login()));
    if (basePath.isEmpty() || !mayReplaceKeyFiles(basePath))
        return QString();
    return basePath;
}

// A key file that a remembered sign-in of another operator signs with is
// replaced only when the operator says so.
bool AuthorizationProcess::mayReplaceKeyFiles(const QString &basePath)
{
    const Account renewer = account();
    for (const Account &remembered : qAsConst(accounts)) {
        if (!usesKeyOfAnotherOperator(remembered, renewer))
            continue;
        for (const QString &path : { basePath + QStringLiteral(".private.key"),
                 basePath + QStringLiteral(".public.key") }) {
            if (!isSameFile(path, remembered.keyPath()))
                continue;
            const QString question
                = tr("The file %1 holds the key of the remembered operator %2 of agent %3. "
                     "Replace it with the new key?")
                      .arg(QDir::toNativeSeparators(path), remembered.login(), remembered.number());
            return askToReplace(question);
        }
    }
    return true;
}

bool AuthorizationProcess::saveKey()
{
    keyManager->setPurpose(
        KeyPurpose::forOperator(renewalAccount.number(), renewalAccount.login()));
    return keyManager->saveKeys(keyBasePath + QStringLiteral(".private.key"),
        keyBasePath + QStringLiteral(".public.key"), OperatorKeyKind);
}

// The file that could not be written, and why; nothing was sent.
void AuthorizationProcess::showFileFailure()
{
    const FileFailure failure = keyManager->saveFailure();
    QStringList lines { tr("Can't write key to file") };
    if (!failure.isEmpty())
        lines << QDir::toNativeSeparators(failure.path()) << failure.reason();
    showInfo(tr("Error create a new keys"), lines.join(QLatin1Char('\n')), true);
}

void AuthorizationProcess::onAccessKeyUpdated(const Reply &reply)
{
    if (stage != Stage::Waiting)
        return;
    if (reply.isOk())
        return keepNewKey();
    uploadError = reply.textError();
    if (reply.isOutcomeUnknown())
        return checkServerKey();
    // A refusal after an answer that was lost leaves open which key the
    // server took then.
    if (renewalUnsettled)
        return reportBothKeysKept(uploadError);
    putOldKeyBack();
}

// No whole answer came: the server may hold the new key or the old one.
// Until it says which, neither key's files go; a read signed with the new
// key asks it.
void AuthorizationProcess::checkServerKey()
{
    renewalUnsettled = true;
    keyCheckPending = true;
    access->checkPrivateKey(keyManager->unconfirmedPrivateKeyPath(OperatorKeyKind));
}

void AuthorizationProcess::onAccessKeyChecked(const Reply &reply)
{
    if (stage != Stage::Waiting || !keyCheckPending)
        return;
    keyCheckPending = false;
    if (reply.isOk())
        keepNewKey();
    else if (reply.isOutcomeUnknown())
        reportBothKeysKept(settlingAtSignIn ? reply.textError() : uploadError);
    else
        putOldKeyBack();
}

// The server holds the new key: its files take the names chosen for them,
// replacing the key before it, and the sign-in signs with it.
void AuthorizationProcess::keepNewKey()
{
    const QString privatePath = keyManager->privateKeyPath(OperatorKeyKind);
    const QString waitingPath = keyManager->unconfirmedPrivateKeyPath(OperatorKeyKind);
    const bool inPlace = keyManager->commit().isEmpty();
    renewalUnsettled = false;
    loginWindow->setKeyPath(inPlace ? privatePath : waitingPath);
    if (!inPlace)
        showInfo(tr("Error create a new keys"),
            tr("The server holds the new key, but it could not be moved to the file %1: it is "
               "in the file %2.")
                .arg(QDir::toNativeSeparators(privatePath), QDir::toNativeSeparators(waitingPath)),
            true);
    else if (settlingAtSignIn)
        showInfo(tr("Operator key"),
            tr("The server holds the new key of an earlier \"Create new key\" whose answer was "
               "lost. It is now in the file %1 and signs the requests; the key before it is no "
               "longer the server's.")
                .arg(QDir::toNativeSeparators(privatePath)),
            false);
    settlingAtSignIn = false;
    stage = Stage::Finished;
    emit finished();
}

// The server kept the old key, whose files were never touched: the new
// key's files go.
void AuthorizationProcess::putOldKeyBack()
{
    const QStringList removed = keyManager->unconfirmedFiles();
    keyManager->markNotTaken();
    keyManager->removeFiles(OperatorKeyKind);
    renewalUnsettled = false;
    if (!settlingAtSignIn) {
        showInfo(tr("Error create a new keys"), uploadError, true);
        backToLogin();
        return;
    }
    settlingAtSignIn = false;
    QStringList names;
    for (const QString &path : removed)
        names.append(QDir::toNativeSeparators(path));
    showInfo(tr("Operator key"),
        tr("The server kept the key from before an earlier \"Create new key\" whose answer was "
           "lost. The new key of that attempt is removed: %1.")
            .arg(names.join(QStringLiteral(", "))),
        false);
    goOnAfterSettling();
}

// Both keys stay, each in a file the message names; the key manager keeps
// the new one, so the next renewal sends it again, or the next sign-in asks
// the server again, and the answer settles it.
void AuthorizationProcess::reportBothKeysKept(const QString &error)
{
    settlingAtSignIn = false;
    const QString newKey = keyManager->unconfirmedPrivateKeyPath(OperatorKeyKind);
    QStringList lines { error, QString(),
        tr("The server's answer was lost, and the server could not be asked which key it holds "
           "now. No key file is removed:"),
        tr("new key: %1").arg(QDir::toNativeSeparators(newKey)) };
    const QString oldKey = previousKeyPath();
    if (!oldKey.isEmpty())
        lines.append(tr("previous key: %1").arg(QDir::toNativeSeparators(oldKey)));
    lines.append(tr("Use \"Create new key\" again: the server is asked again with the same new "
                    "key, and its answer settles which key stays."));
    showInfo(tr("Error create a new keys"), lines.join(QLatin1Char('\n')), true);
    backToLogin();
}

// The file of the key the operator signed with before: the one the new key
// is to replace, else the one the sign-in named; empty when there is none.
QString AuthorizationProcess::previousKeyPath() const
{
    const QString replaced = keyManager->privateKeyPath(OperatorKeyKind);
    if (QFileInfo::exists(replaced))
        return replaced;
    const QString signedWith = renewalAccount.keyPath();
    return QFileInfo::exists(signedWith) ? signedWith : QString();
}

// The program has shown "Logout" and hidden the active window: a sign-in
// that ended so is over like a failed one, and the window comes back.
void AuthorizationProcess::onAccessSessionEnded()
{
    if (stage == Stage::Waiting)
        backToLogin();
    else if (stage == Stage::Editing && currentWidget)
        currentWidget->show();
}

void AuthorizationProcess::onLoginWindowLoginClicked()
{
    signIn(0);
}

void AuthorizationProcess::onLoginWindowUpdateKeyClicked()
{
    signIn(1);
}

void AuthorizationProcess::onLoginWindowOpenSettingsClicked()
{
    showWidget(settingsWindow);
}

void AuthorizationProcess::onLoginWindowCloseClicked()
{
    stage = Stage::Finished;
    emit canceled();
}

void AuthorizationProcess::onSettingsWindowSaveClicked()
{
    showWidget(loginWindow);
}

void AuthorizationProcess::onSettingsWindowCloseClicked()
{
    showWidget(loginWindow);
}
