// The user road of the session: key generation, the request, the user's
// files, the result dialog and the hand-over to the card page.

#include "stallwick/core/session/session.h"

#include "stallwick/core/session/detachedwork.h"
#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/filefailure.h"
#include "stallwick/core/storage/keymanager.h"
#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/pointfolder.h"
#include "stallwick/core/storage/userconfig.h"
#include "stallwick/core/storage/userfileslocation.h"
#include "stallwick/core/storage/userfilevalues.h"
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

// What the worker of the key files did; read once it has finished.
struct KeyFilesWork
{
    bool saved = false;
    FileFailure failure;
    // Folders the road made for the files.
    QStringList createdFolders;
};

// What the worker of the files after the server's answer did.
struct UserFilesWork
{
    bool keysKept = false;
    // The key files' final names that could not take their new file.
    QStringList keysNotInPlace;
    bool configAsked = false;
    bool configWritten = false;
    bool qrAsked = false;
    bool qrWritten = false;
    QString folder;
    QString configPath;
    QString qrPath;
};

namespace {

// Runs on the worker: the user's folder, then one key in both encodings,
// each pair whole under its waiting names, and the record that says the key
// may go to the server.
void writeKeyFiles(KeyManager &manager, const UserFilesLocation &location, KeyFilesWork &work)
{
    if (!manager.hasKey())
        return;
    int error = 0;
    if (!location.createFolder(work.createdFolders, error)) {
        work.failure = FileFailure(location.absolutePath(), error);
        return;
    }
    work.saved = manager.saveKeys(location.privateKeyFilePath(), location.publicKeyFilePath(), 0)
        && manager.saveKeys(location.privatePemFilePath(), location.publicPemFilePath(), 1)
        && manager.recordSending();
    if (!work.saved)
        work.failure = manager.saveFailure();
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
    startKeyWorker(user, isNew);
}

// The key manager is a child of the session: whatever way the session goes,
// its key manager goes on the GUI thread.
void Session::startKeyWorker(IStageUser *user, bool isNew)
{
    const int kind = keyKind(user);
    releaseKeyManager();
    KeyManager *manager = new KeyManager(this);
    IStagePoint *point = user->point();
    manager->setPurpose(KeyPurpose::forUser(point->id()->value(), point->title()->value(),
        user->login()->newValue(), user->name()->newValue(), isNew));
    keyManager = manager;
    const UserFilesLocation location = *userLocation;
    const auto work = std::make_shared<KeyFilesWork>();
    startWorker(
        [manager, kind, location, work] {
            manager->generateOnWorker(kind);
            writeKeyFiles(*manager, location, *work);
        },
        [this, user, isNew, work] { saveUserKeys(user, isNew, *work); });
}

// done runs on the GUI thread once the worker has finished, and only while
// the session exists and the worker is still the road's.
void Session::startWorker(const std::function<void()> &work, const std::function<void()> &done)
{
    keyWorker = QThread::create(work);
    const QPointer<QThread> worker(keyWorker);
    connect(keyWorker, &QThread::finished, this, [this, worker, done] {
        if (!worker || worker != keyWorker)
            return;
        endKeyWorker();
        done();
    });
    keyWorker->start(QThread::InheritPriority);
}

void Session::endKeyWorker()
{
    keyWorker->wait();
    delete keyWorker;
    keyWorker = nullptr;
}

// A worker under way is not waited for: a generation gives up within
// moments, files are finished; the worker takes the key manager along, and
// both go on the GUI thread once it has ended.
void Session::releaseKeyManager()
{
    if (keyWorker) {
        if (keyManager) {
            keyManager->stopGeneration();
            keyManager->setParent(keyWorker);
        }
        DetachedWork::hand(keyWorker);
        keyWorker = nullptr;
        keyManager = nullptr;
        return;
    }
    delete keyManager;
}

// The key, saved as a key BLOB pair and as a PEM pair, goes with the user.
void Session::saveUserKeys(IStageUser *user, bool isNew, const KeyFilesWork &work)
{
    if (!work.saved)
        return failUserKeys(work);
    const QByteArray key = keyManager->publicKeyData(0);
    if (isNew)
        user->publicKey()->setValue(key);
    else
        user->publicKey()->setNewValue(key);
    emit processUserBeforeFinished(true);
}

// Nothing was sent: the files written go, and so do the folders made for
// them; the message names the file that failed and why.
void Session::failUserKeys(const KeyFilesWork &work)
{
    releaseKeyManager();
    removeEmptyFolders(work.createdFolders);
    QStringList lines { tr("Can't write key to file") };
    if (!work.failure.isEmpty())
        lines << QDir::toNativeSeparators(work.failure.path()) << work.failure.reason();
    if (showInfo(tr("Error create a new keys"), lines.join(QLatin1Char('\n')), true))
        emit processUserBeforeFinished(false);
}

// From the moment the request goes out, the new key files stay whatever
// becomes of the session, until the answer shows that the server did not
// take the key.
void Session::sendUser(IStageUser *user, bool isNew, bool result)
{
    if (!result) {
        setWaitState(false);
        releaseKeyManager();
        pendingUser = nullptr;
        userLocation.reset();
        listView->onUserNotSent(user);
        return;
    }
    // Its record says so already, written with the key files.
    if (keyManager)
        keyManager->markSent();
    if (isNew)
        repository->createUser(user);
    else
        repository->updateUser(user);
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
    if (reply.isOk() && pendingUser)
        return writeUserFiles(user, isNew);
    if (!reply.isOk()) {
        const bool mayHold = serverMayHoldNewKey(reply, isNew);
        if (keyManager && !mayHold)
            keyManager->markNotTaken();
        const QString text = mayHold ? keptKeyText(reply, isNew, keyManager->unconfirmedFiles())
                                     : reply.textError();
        if (!showInfo(isNew ? tr("Error create a user") : tr("Error update a user"), text, true))
            return;
        // The operator knows where the files are; they stay there.
        if (mayHold && keyManager)
            keyManager->release();
    }
    setWaitState(false);
    endUserRoad(user, isNew, reply.isOk());
}

// A create, or an update whose key request went out, that got no whole
// answer may have left the new key with the server.
bool Session::serverMayHoldNewKey(const Reply &reply, bool isNew) const
{
    return reply.isOutcomeUnknown() && keyManager && keyManager->isSaved(0) && pendingUser
        && (isNew || keyRequestWentOut(pendingUser));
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

// The server took the user: on the worker the key files take their final
// names, and the settings file and the QR image are written from the
// stored values, read here; then the result is shown.
void Session::writeUserFiles(IStageUser *user, bool isNew)
{
    const UserFileValues values = UserFileValues::of(pendingUser);
    const QByteArray privateKey = keyManager ? keyManager->privateKeyData(0) : QByteArray();
    const UserFilesLocation location = *userLocation;
    KeyManager *manager = keyManager;
    const auto work = std::make_shared<UserFilesWork>();
    work->keysKept = options.generateKey() && manager;
    work->configAsked = options.createConfig();
    work->qrAsked = options.createQrCode() && manager;
    work->folder = location.absolutePath();
    work->configPath = location.configFilePath();
    work->qrPath = location.qrCodeFilePath();
    startWorker(
        [manager, values, privateKey, location, work] {
            if (work->keysKept)
                work->keysNotInPlace = manager->commit();
            if (work->configAsked)
                work->configWritten = writeUserConfig(values, location.publicKeyFileName(),
                    location.privateKeyFileName(), location.configFilePath());
            if (work->qrAsked)
                work->qrWritten = writeUserQrCode(values, privateKey, location.qrCodeFilePath());
        },
        [this, user, isNew, work] {
            setWaitState(false);
            if (!showUserFiles(*work))
                return;
            if (options.saveToSmartCard())
                handUserToCard();
            endUserRoad(user, isNew, true);
        });
}

// The folder of the files written, and those that could not be; false when
// the session went away during the dialog.
bool Session::showUserFiles(const UserFilesWork &work)
{
    QStringList failed = work.keysNotInPlace;
    if (work.configAsked && !work.configWritten)
        failed.append(work.configPath);
    if (work.qrAsked && !work.qrWritten)
        failed.append(work.qrPath);
    const bool written = work.configWritten || work.qrWritten;
    if (!work.keysKept && !written && failed.isEmpty())
        return true;
    QString text;
    if (work.keysKept || written)
        text = folderLink(tr("Files for this user saved to folder"), QDir(work.folder));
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

// The password and key leave the stage user once the road reached the
// server; the view hears the result last.
void Session::endUserRoad(IStageUser *user, bool isNew, bool ok)
{
    if (pendingUser) {
        pendingUser->password()->setValue(QString());
        pendingUser->publicKey()->setValue(QByteArray());
    }
    releaseKeyManager();
    pendingUser = nullptr;
    userLocation.reset();
    if (isNew)
        listView->onUserCreated(user, ok);
    else
        listView->onUserUpdated(user, ok);
}
