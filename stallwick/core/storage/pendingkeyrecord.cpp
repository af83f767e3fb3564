/*
 * Keeps one pending key save as a JSON file in the journal folder, guarded by an flock on a
 * "<id>.lock" file beside it. create picks a random name and makes its lock exclusively. adopt
 * locks an existing record and then reads it, while inspect reads without locking. The holder sets
 * purpose, mark and keys and calls write at each new State, which rewrites the whole file.
 * putInPlace renames the waiting key files to their final names, removeUnconfirmedFiles deletes
 * them, and remove deletes the record and then its lock.
 */
#include "stallwick/core/storage/pendingkeyrecord.h"

#include "stallwick/core/storage/ownerfiles.h"

#include "keysmith/wholefile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString RecordEnding = QStringLiteral(".json");
const QString LockEnding = QStringLiteral(".lock");
// A record names a few files: anything larger is not one.
constexpr qint64 MaximumRecordSize = 64 * 1024;
// Fresh names tried for a new record before giving up.
constexpr int NameTries = 8;

const char *stateName(PendingKeyRecord::State state)
{
    switch (state) {
    case PendingKeyRecord::State::Writing:
        return "writing";
    case PendingKeyRecord::State::Sent:
        return "sent";
    case PendingKeyRecord::State::Confirmed:
        return "confirmed";
    }
    return "writing";
}

// Any unknown or missing state name reads as Writing, the state whose recovery throws the key
// files away.
PendingKeyRecord::State stateOf(const QString &name)
{
    if (name == QLatin1String("sent"))
        return PendingKeyRecord::State::Sent;
    if (name == QLatin1String("confirmed"))
        return PendingKeyRecord::State::Confirmed;
    return PendingKeyRecord::State::Writing;
}

QString lockPathOf(const QString &recordPath)
{
    // Assumes path ends in ".json": "00ab.json" gives "00ab.lock".
    return recordPath.left(recordPath.size() - RecordEnding.size()) + LockEnding;
}

// Whether the descriptor's file is still the one at path: a lock taken on a
// file that was removed meanwhile guards nothing.
bool stillAt(int descriptor, const QString &path)
{
    struct stat held = {};
    struct stat named = {};
    // lstat rather than stat, so a link put at the lock's name is not taken for the locked file
    // itself.
    return ::fstat(descriptor, &held) == 0
        && ::lstat(QFile::encodeName(path).constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

// The lock of a record, taken without waiting; -1 when another program holds
// it or it cannot be had, with the system's error number in error (0 when the
// file went meanwhile).
int takeLock(const QString &lockPath, int openFlags, int &error)
{
    // O_NOFOLLOW refuses a link at the lock's name. create passes O_CREAT | O_EXCL, so a name in
    // use fails with EEXIST. adopt passes O_CREAT. isHeld passes neither, so it never makes a lock
    // file.
    const int descriptor = ::open(
        QFile::encodeName(lockPath).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | openFlags, 0600);
    if (descriptor < 0) {
        error = errno;
        return -1;
    }
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
    error = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    // When the lock was had but the file is no longer at lockPath, error stays 0 and the caller
    // gets -1 with no error.
    if (error != 0 || !stillAt(descriptor, lockPath)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// A name as the record keeps it: bare when the file lies in the folder.
QString shortName(const QString &path, const QString &folder)
{
    const QFileInfo file(path);
    // Compared with the folder of the first private file, so key files there are kept by bare name
    // and any elsewhere by absolute path. fullPath undoes this on read.
    return file.absolutePath() == folder ? file.fileName() : file.absoluteFilePath();
}

QString fullPath(const QString &name, const QString &folder)
{
    return QFileInfo(name).isAbsolute() ? name : folder + QLatin1Char('/') + name;
}

} // namespace

std::unique_ptr<PendingKeyRecord> PendingKeyRecord::create(
    const QString &folder, FileFailure &failure)
{
    QStringList created;
    int error = 0;
    if (!makeOwnerOnlyPath(folder, created, error)) {
        failure = FileFailure(folder, error);
        return nullptr;
    }
    // A name taken, or a lock lost to a program that tidied up meanwhile:
    // another name.
    for (int attempt = 0; attempt < NameTries; ++attempt) {
        const quint64 id = QRandomGenerator::global()->generate64();
        const QString path = QDir(folder).absoluteFilePath(
            QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0')) + RecordEnding);
        const int descriptor = takeLock(lockPathOf(path), O_CREAT | O_EXCL, error);
        if (descriptor >= 0)
            return std::unique_ptr<PendingKeyRecord>(new PendingKeyRecord(path, descriptor));
        // EEXIST (name taken), EWOULDBLOCK (lock held) and 0 (lock file gone meanwhile) lead to
        // another name. Any other error ends the tries at once, and failure then carries it.
        if (error != EEXIST && error != EWOULDBLOCK && error != 0)
            break;
    }
    failure = FileFailure(folder, error);
    return nullptr;
}

std::unique_ptr<PendingKeyRecord> PendingKeyRecord::adopt(const QString &path)
{
    int error = 0;
    const int descriptor = takeLock(lockPathOf(path), O_CREAT, error);
    if (descriptor < 0)
        return nullptr;
    std::unique_ptr<PendingKeyRecord> record(new PendingKeyRecord(path, descriptor));
    // The lock comes first and the record is checked after, so a record its owner removed after
    // the folder was listed is caught here. O_CREAT has then made a fresh lock file, which remove
    // deletes.
    if (!existsOrLinks(path)) {
        // Its owner removed it a moment ago; the lock made anew goes too.
        record->remove();
        return nullptr;
    }
    // An unreadable record gives null; its lock is closed as record goes, and both files stay on
    // disk.
    return record->read() ? std::move(record) : nullptr;
}

std::unique_ptr<PendingKeyRecord> PendingKeyRecord::inspect(const QString &path)
{
    // No lock (-1): the destructor and remove close nothing.
    std::unique_ptr<PendingKeyRecord> record(new PendingKeyRecord(path, -1));
    return record->read() ? std::move(record) : nullptr;
}

bool PendingKeyRecord::isHeld(const QString &path)
{
    int error = 0;
    const int descriptor = takeLock(lockPathOf(path), 0, error);
    if (descriptor >= 0)
        ::close(descriptor);
    // Only EWOULDBLOCK counts as held. A missing lock file, or a lock had here, counts as free,
    // and a lock had here is let go at once by close.
    return error == EWOULDBLOCK;
}

bool PendingKeyRecord::isRecordName(const QString &fileName)
{
    // A name starting with "." is never a record, even when it ends in ".json".
    return fileName.endsWith(RecordEnding) && !fileName.startsWith(QLatin1Char('.'));
}

PendingKeyRecord::PendingKeyRecord(const QString &path, int lockDescriptor)
    : recordPath(path), lock(lockDescriptor)
{ }

PendingKeyRecord::~PendingKeyRecord()
{
    if (lock >= 0)
        ::close(lock);
}

QString PendingKeyRecord::path() const
{
    return recordPath;
}

PendingKeyRecord::State PendingKeyRecord::state() const
{
    return currentState;
}

KeyPurpose PendingKeyRecord::purpose() const
{
    return keyPurpose;
}

void PendingKeyRecord::setPurpose(const KeyPurpose &purpose)
{
    keyPurpose = purpose;
}

QString PendingKeyRecord::mark() const
{
    return keyMark;
}

void PendingKeyRecord::setMark(const QString &mark)
{
    keyMark = mark;
}

QList<KeyFilePair> PendingKeyRecord::keys() const
{
    return keyFiles;
}

void PendingKeyRecord::setKeys(const QList<KeyFilePair> &keys)
{
    keyFiles = keys;
}

QStringList PendingKeyRecord::unconfirmedPaths() const
{
    QStringList paths;
    for (const KeyFilePair &pair : keyFiles)
        paths += pair.unconfirmedPaths();
    return paths;
}

bool PendingKeyRecord::write(State state, FileFailure &failure)
{
    const State before = currentState;
    // The state is set before content() runs, because it goes into the file. It is put back on
    // failure, so the object still matches the file on disk.
    currentState = state;
    int error = 0;
    if (writeOwnerOnlyFile(recordPath, content(), error))
        return true;
    currentState = before;
    failure = FileFailure(recordPath, error);
    return false;
}

QStringList PendingKeyRecord::putInPlace() const
{
    QStringList failed;
    QSet<QString> folders;
    for (const KeyFilePair &pair : keyFiles) {
        for (const auto &file : { qMakePair(pair.unconfirmedPrivatePath, pair.privatePath),
                 qMakePair(pair.unconfirmedPublicPath, pair.publicPath) }) {
            // A waiting file that is gone was moved already, so putInPlace can run again after a
            // run that stopped partway.
            if (!existsOrLinks(file.first))
                continue;
            // rename replaces a file at the final name in one step.
            if (::rename(QFile::encodeName(file.first).constData(),
                    QFile::encodeName(file.second).constData())
                != 0)
                failed.append(file.second);
            folders.insert(QFileInfo(file.second).absolutePath());
        }
    }
    // Each folder is synced once, after all renames, so the new names outlast a crash.
    for (const QString &folder : qAsConst(folders))
        syncFolder(folder);
    return failed;
}

// With them goes what a write of one of them cut short left beside it.
void PendingKeyRecord::removeUnconfirmedFiles() const
{
    QSet<QString> folders;
    for (const QString &path : unconfirmedPaths()) {
        QFile::remove(path);
        folders.insert(QFileInfo(path).absolutePath());
    }
    for (const QString &folder : qAsConst(folders))
        Keysmith::removeWriteLeftovers(folder);
}

void PendingKeyRecord::remove()
{
    // The record goes before its lock. A crash in between leaves only a lock, which
    // PendingKeys::removeOrphanLocks clears.
    QFile::remove(recordPath);
    QFile::remove(lockPathOf(recordPath));
    if (lock >= 0)
        ::close(lock);
    lock = -1;
}

bool PendingKeyRecord::read()
{
    QFile file;
    // Anything over 64 KiB is refused before it is read.
    if (!Keysmith::openRegularFileToRead(recordPath, file) || file.size() > MaximumRecordSize)
        return false;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    const QString folder = object.value("folder").toString();
    // A missing or relative folder rejects the record, since bare key names are resolved against
    // it.
    if (!QFileInfo(folder).isAbsolute())
        return false;
    currentState = stateOf(object.value("state").toString());
    keyPurpose = KeyPurpose::fromJson(object.value("purpose").toObject());
    keyMark = object.value("mark").toString();
    keyFiles.clear();
    for (const QJsonValue &value : object.value("keys").toArray()) {
        const QJsonObject key = value.toObject();
        keyFiles.append(KeyFilePair::named(key.value("kind").toInt(),
            fullPath(key.value("private").toString(), folder),
            fullPath(key.value("public").toString(), folder), keyMark));
    }
    // A record without a mark or without keys is refused, so adopt and inspect return null for it.
    return !keyMark.isEmpty() && !keyFiles.isEmpty();
}

QByteArray PendingKeyRecord::content() const
{
    // With no keys the folder is empty, and a record written so fails read's absolute-folder
    // check.
    const QString folder
        = keyFiles.isEmpty() ? QString() : QFileInfo(keyFiles.first().privatePath).absolutePath();
    QJsonArray keys;
    for (const KeyFilePair &pair : keyFiles)
        keys.append(
            QJsonObject { { "kind", pair.kind }, { "private", shortName(pair.privatePath, folder) },
                { "public", shortName(pair.publicPath, folder) } });
    const QJsonObject object { { "state", QLatin1String(stateName(currentState)) },
        { "purpose", keyPurpose.toJson() }, { "folder", folder }, { "mark", keyMark },
        { "keys", keys } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
