// The user road of the session: key generation, the request, the user's
// files, the result dialog and the hand-over to the card page.

#include "stallwick/core/session/session.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/keymanager.h"
#include "stallwick/core/storage/pointfolder.h"
#include "stallwick/core/storage/userconfig.h"
#include "stallwick/core/storage/userfileslocation.h"
#include "stallwick/core/storage/userqrcode.h"
#include "stallwick/smartcard/newsmartcardwindow.h"

#include "client/irepository.h"
#include "client/istageuser.h"
#include "platform/ledgerpane/ipointlistview.h"
#include "platform/ledgerpane/viewnames.h"

#include <QFileInfo>
#include <QThread>
#include <QUrl>

namespace {

UserFilesLocation userFilesLocation(IStageUser *user)
{
    IStagePoint *point = user->point();
    const PointFolder pointFolder(DataFolder(), point->id()->value(), point->title()->value());
    return UserFilesLocation(pointFolder, user->login()->newValue(), user->name()->newValue());
}

// Kind 1 makes a 4096-bit key, for users who sign with SHA-512; every other
// kind a 1024-bit key.
int keyKind(IStageUser *user)
{
    return user->signatureType()->newValue() == SignatureType::RsaSha512 ? 1 : 0;
}

// The folder as a link that opens it; the path is shown as text.
QString folderLink(const QString &caption, const QDir &folder)
{
    const QString url = QUrl::fromLocalFile(folder.absolutePath()).toString(QUrl::FullyEncoded);
    return QStringLiteral(
        "<p>%1 <a href=\"%2\" style='text-decoration: underline; color:#0000ff;'>%3</a></p>")
        .arg(caption.toHtmlEscaped(), url.toHtmlEscaped(),
            QDir::toNativeSeparators(folder.absolutePath()).toHtmlEscaped());
}

// An update sends the key last, once every other change has gone through:
// with none of them still open, a lost answer was the key request's.
bool keyRequestWentOut(IStageUser *user)
{
    return !user->name()->isChanged() && !user->active()->isChanged()
        && !user->password()->isChanged();
}

QString fileList(const QString &caption, const QStringList &paths)
{
    QStringList lines { caption.toHtmlEscaped() };
    for (const QString &path : paths)
        lines.append(QDir::toNativeSeparators(path).toHtmlEscaped());
    return QStringLiteral("<p>%1</p>").arg(lines.join(QStringLiteral("<br>")));
}

} // namespace

void Session::onLedgerpaneUserCreated(IStageUser *user, const UserOptions &options)
{
    processUserBefore(user, options, true);
}

void Session::onLedgerpaneUserUpdated(IStageUser *user, const UserOptions &options)
{
    processUserBefore(user, options, false);
}

// The one-shot receiver is connected before anything can emit
// processUserBeforeFinished, so an emission within this call reaches it.
void Session::processUserBefore(IStageUser *user, const UserOptions &userOptions, bool isNew)
{
    QObject *receiver = new QObject;
    userReceiver = receiver;
    connect(this, &Session::processUserBeforeFinished, receiver,
        [this, receiver, user, isNew](bool result) {
            delete receiver;
            sendUser(user, isNew, result);
        });
    setWaitState(true);
    pendingUser = user;
    options = userOptions;
    userLocation = std::make_unique<UserFilesLocation>(userFilesLocation(user));
    if (!options.generateKey()) {
        emit processUserBeforeFinished(true);
        return;
    }
    if (!userLocation->createFolder()) {
        // No dialog runs inside the view's signal.
        QMetaObject::invokeMethod(this, &Session::failUserKeys, Qt::QueuedConnection);
        return;
    }
    startKeyWorker(user, isNew);
}

// The worker touches only the key manager. The keys are saved on the GUI
// thread once the worker has finished, and only while the session exists.
// The key manager is a child of the session: whatever way the session goes,
// its key manager goes on the GUI thread.
void Session::startKeyWorker(IStageUser *user, bool isNew)
{
    const int kind = keyKind(user);
    releaseKeyManager();
    KeyManager *manager = new KeyManager(this);
    keyManager = manager;
    keyWorker = QThread::create([manager, kind] { manager->generateOnWorker(kind); });
    const QPointer<QThread> worker(keyWorker);
    connect(keyWorker, &QThread::finished, this, [this, worker, user, isNew] {
        // A worker already released (its road was ended) saves nothing.
        if (!worker)
            return;
        endKeyWorker();
        saveUserKeys(user, isNew);
    });
    keyWorker->start(QThread::InheritPriority);
}

void Session::endKeyWorker()
{
    keyWorker->wait();
    delete keyWorker;
    keyWorker = nullptr;
}

// A generation under way is given up and waited for, which takes moments:
// nothing of it is saved or sent, and no key thread outlives the road.
void Session::releaseKeyManager()
{
    if (keyWorker) {
        keyManager->stopGeneration();
        endKeyWorker();
    }
    delete keyManager;
}

// One key, saved as a key BLOB pair and as a PEM pair.
void Session::saveUserKeys(IStageUser *user, bool isNew)
{
    const bool saved = keyManager->saveKeys(
                           userLocation->privateKeyFilePath(), userLocation->publicKeyFilePath(), 0)
        && keyManager->saveKeys(
            userLocation->privatePemFilePath(), userLocation->publicPemFilePath(), 1);
    if (!saved)
        return failUserKeys();
    const QByteArray key = keyManager->publicKeyData(0);
    if (isNew)
        user->publicKey()->setValue(key);
    else
        user->publicKey()->setNewValue(key);
    emit processUserBeforeFinished(true);
}

void Session::failUserKeys()
{
    releaseKeyManager();
    if (showInfo(tr("Error create a new keys"), tr("Can't write key to file"), true))
        emit processUserBeforeFinished(false);
}

void Session::sendUser(IStageUser *user, bool isNew, bool result)
{
    if (result) {
        if (isNew)
            repository->createUser(user);
        else
            repository->updateUser(user);
        return;
    }
    setWaitState(false);
    endUserRoad();
    if (isNew)
        listView->onUserCreated(user, false);
    else
        listView->onUserUpdated(user, false);
}

void Session::onRepositoryUserCreated(IStageUser *user, const Reply &reply)
{
    finishUserRequest(user, reply, true);
}

void Session::onRepositoryUserUpdated(IStageUser *user, const Reply &reply)
{
    finishUserRequest(user, reply, false);
}

void Session::finishUserRequest(IStageUser *user, const Reply &reply, bool isNew)
{
    const QString title = isNew ? tr("Error create a user") : tr("Error update a user");
    if (!reply.isOk()) {
        const QString text = serverMayHoldNewKey(reply, isNew)
            ? keptKeyText(reply, isNew, keepUnconfirmedKeys())
            : reply.textError();
        if (!showInfo(title, text, true))
            return;
    }
    if (!processUserAfter(reply))
        return;
    if (isNew)
        listView->onUserCreated(user, reply.isOk());
    else
        listView->onUserUpdated(user, reply.isOk());
}

// A create, or an update whose key request went out, that got no whole
// answer may have left the new key with the server.
bool Session::serverMayHoldNewKey(const Reply &reply, bool isNew) const
{
    return reply.isOutcomeUnknown() && keyManager && pendingUser
        && (isNew || keyRequestWentOut(pendingUser));
}

// The new key files go beside those of the key the server held before, under
// names of their own, and stay whatever becomes of the road.
QStringList Session::keepUnconfirmedKeys()
{
    const QStringList names = userLocation->unconfirmedKeyFilePaths();
    return keyManager->keepAt(0, names.at(0), names.at(1))
        + keyManager->keepAt(1, names.at(2), names.at(3));
}

// Where the kept files are, and how server and files come to agree.
QString Session::keptKeyText(const Reply &reply, bool isNew, const QStringList &kept) const
{
    QStringList lines { reply.textError(), QString(),
        isNew ? tr("The server's answer was lost: the server may have created the user with the "
                   "new key.")
              : tr("The server's answer was lost: the server may hold the user's new key."),
        isNew ? tr("Search for the point again: if the user is listed, save it again with "
                   "\"Generate new keys\" so that the server and the files agree; if not, "
                   "create the user again.")
              : tr("Save the user again with \"Generate new keys\" so that the server and the "
                   "files agree."),
        QString() };
    QStringList names;
    for (const QString &path : kept)
        names.append(QFileInfo(path).fileName());
    lines.append(tr("The new key is kept in the folder %1, in the files %2.")
                     .arg(QDir::toNativeSeparators(userLocation->absolutePath()),
                         names.join(QStringLiteral(", "))));
    return lines.join(QLatin1Char('\n'));
}

bool Session::processUserAfter(const Reply &reply)
{
    setWaitState(false);
    if (reply.isOk() && pendingUser) {
        if (!writeUserFiles())
            return false;
        if (options.saveToSmartCard())
            handUserToCard();
    }
    if (pendingUser) {
        pendingUser->password()->setValue(QString());
        pendingUser->publicKey()->setValue(QByteArray());
    }
    endUserRoad();
    return true;
}

// The settings file and the QR image as asked, the key files kept, and the
// result shown; false when the session went away during the dialog.
bool Session::writeUserFiles()
{
    QStringList failed;
    bool written = false;
    const auto note = [&failed, &written](bool ok, const QString &path) {
        written = written || ok;
        if (!ok)
            failed.append(path);
    };
    if (options.createConfig())
        note(writeUserConfig(pendingUser, userLocation->publicKeyFileName(),
                 userLocation->privateKeyFileName(), userLocation->configFilePath()),
            userLocation->configFilePath());
    if (options.createQrCode() && keyManager)
        note(writeUserQrCode(
                 pendingUser, keyManager->privateKeyData(0), userLocation->qrCodeFilePath()),
            userLocation->qrCodeFilePath());
    const bool keysKept = options.generateKey() && keyManager;
    if (keysKept)
        keyManager->commit();
    if (!keysKept && !written && failed.isEmpty())
        return true;
    QString text;
    if (keysKept || written)
        text = folderLink(tr("Files for this user saved to folder"), *userLocation);
    if (!failed.isEmpty())
        text += fileList(tr("These files could not be written:"), failed);
    return showInfo(tr("Save user info"), text, !failed.isEmpty(), Qt::RichText);
}

void Session::handUserToCard()
{
    smartCardWindow->setWriteMode(pendingUser->point()->id()->value(),
        pendingUser->login()->value(), pendingUser->password()->value(),
        pendingUser->publicKey()->value(),
        ViewNames::isKeyKind(pendingUser->signatureType()->value()));
    setCurrentCentralWidget(smartCardWindow);
}

void Session::endUserRoad()
{
    releaseKeyManager();
    pendingUser = nullptr;
    userLocation.reset();
}
