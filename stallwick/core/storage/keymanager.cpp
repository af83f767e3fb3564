#include "stallwick/core/storage/keymanager.h"

#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/pendingkeyrecord.h"
#include "stallwick/core/storage/pendingkeys.h"

#include "keysmith/generationstop.h"
#include "keysmith/rsakey.h"
#include "keysmith/wholefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

using Keysmith::RsaKey;

namespace {

RsaKey::Format formatOf(int kind)
{
    return kind == 1 ? RsaKey::Pem : RsaKey::Blob;
}

RsaKey::Size sizeOf(int kind)
{
    return kind == 1 ? RsaKey::Bits4096 : RsaKey::Bits1024;
}

} // namespace

KeyManager::KeyManager(QObject *parent)
    : QObject(parent), generationStop(std::make_unique<Keysmith::GenerationStop>())
{ }

KeyManager::KeyManager(std::unique_ptr<PendingKeyRecord> taken, QObject *parent)
    : KeyManager(parent)
{
    record = std::move(taken);
    keyPurpose = record->purpose();
    mark = record->mark();
    for (const KeyFilePair &pair : record->keys())
        files.insert(pair.kind, pair);
    sent = true;
}

// A key that was sent keeps its files and its record, whose lock goes with
// this key manager: the next start settles it.
KeyManager::~KeyManager()
{
    delete key;
    if (committed || sent)
        return;
    for (int kind : files.keys())
        removeFiles(kind);
}

void KeyManager::generate(int kind)
{
    committed = false;
    delete key;
    key = RsaKey::generate(sizeOf(kind), *generationStop);
}

void KeyManager::generateOnWorker(int kind)
{
    generate(kind);
    RsaKey::releaseThreadState();
}

void KeyManager::stopGeneration()
{
    generationStop->stop();
}

bool KeyManager::hasKey() const
{
    return key != nullptr;
}

bool KeyManager::isSaved(int kind) const
{
    return files.contains(kind);
}

QByteArray KeyManager::privateKeyData(int kind) const
{
    return key ? key->privateKeyData(formatOf(kind)) : QByteArray();
}

QByteArray KeyManager::publicKeyData(int kind) const
{
    return key ? key->publicKeyData(formatOf(kind)) : QByteArray();
}

QString KeyManager::privateKeyPath(int kind) const
{
    return files.value(kind).privatePath;
}

QString KeyManager::publicKeyPath(int kind) const
{
    return files.value(kind).publicPath;
}

QString KeyManager::unconfirmedPrivateKeyPath(int kind) const
{
    return files.value(kind).unconfirmedPrivatePath;
}

QString KeyManager::unconfirmedPublicKeyPath(int kind) const
{
    return files.value(kind).unconfirmedPublicPath;
}

QStringList KeyManager::unconfirmedFiles() const
{
    QStringList paths;
    for (const KeyFilePair &pair : files)
        paths += pair.unconfirmedPaths();
    return paths;
}

void KeyManager::setPurpose(const KeyPurpose &purpose)
{
    keyPurpose = purpose;
}

// The record names the waiting files before they are written, so that the
// next start removes what a crash meanwhile left of them; a half that could
// not be written whole takes the other with it. A waiting name that is taken
// meanwhile (by another run of the program) is left alone.
bool KeyManager::saveKeys(const QString &privatePath, const QString &publicPath, int kind)
{
    failure = FileFailure();
    if (!key || files.contains(kind) || sent || (!record && !openRecord()))
        return false;
    if (mark.isEmpty())
        mark = PendingKeys(QFileInfo(record->path()).absolutePath())
                   .freeMark({ privatePath, publicPath });
    const KeyFilePair pair = KeyFilePair::named(kind, privatePath, publicPath, mark);
    for (const QString &path : pair.unconfirmedPaths()) {
        if (existsOrLinks(path)) {
            failure = FileFailure(path, EEXIST);
            forgetKind(kind);
            return false;
        }
    }
    QList<KeyFilePair> recorded = files.values();
    recorded.append(pair);
    record->setPurpose(keyPurpose);
    record->setMark(mark);
    record->setKeys(recorded);
    const RsaKey::Format format = formatOf(kind);
    if (record->write(PendingKeyRecord::State::Writing, failure)
        && writeKeyFile(pair.unconfirmedPrivatePath, key->privateKeyData(format), false)
        && writeKeyFile(pair.unconfirmedPublicPath, key->publicKeyData(format), true)) {
        files.insert(kind, pair);
        return true;
    }
    QFile::remove(pair.unconfirmedPrivatePath);
    forgetKind(kind);
    return false;
}

FileFailure KeyManager::saveFailure() const
{
    return failure;
}

bool KeyManager::recordSending()
{
    if (!record || record->state() == PendingKeyRecord::State::Sent)
        return true;
    failure = FileFailure();
    return record->write(PendingKeyRecord::State::Sent, failure);
}

bool KeyManager::markSent()
{
    if (!recordSending())
        return false;
    sent = true;
    return true;
}

bool KeyManager::isSent() const
{
    return sent;
}

// Should the program end before the files go, the next start removes them.
void KeyManager::markNotTaken()
{
    sent = false;
    FileFailure ignored;
    if (record)
        record->write(PendingKeyRecord::State::Writing, ignored);
}

void KeyManager::removeFiles(int kind)
{
    if (sent || !files.contains(kind))
        return;
    for (const QString &path : files.value(kind).unconfirmedPaths())
        QFile::remove(path);
    forgetKind(kind);
}

// Should the program end while the files move, the next start finishes the
// moves: the record says that the server holds the key.
QStringList KeyManager::commit()
{
    committed = true;
    sent = false;
    delete key;
    key = nullptr;
    files.clear();
    if (!record)
        return QStringList();
    FileFailure ignored;
    record->write(PendingKeyRecord::State::Confirmed, ignored);
    const QStringList failed = record->putInPlace();
    if (failed.isEmpty()) {
        PendingKeys(QFileInfo(record->path()).absolutePath()).clearObsolete(*record);
        record->remove();
    }
    record.reset();
    mark.clear();
    return failed;
}

bool KeyManager::isCommitted() const
{
    return committed;
}

void KeyManager::release()
{
    if (record)
        record->remove();
    record.reset();
    files.clear();
    mark.clear();
    sent = false;
}

bool KeyManager::openRecord()
{
    record = PendingKeys().newRecord(failure);
    return record != nullptr;
}

bool KeyManager::writeKeyFile(const QString &path, const QByteArray &bytes, bool isPublic)
{
    int error = 0;
    const Keysmith::FileAccess access
        = isPublic ? Keysmith::FileAccess::AsUmaskAllows : Keysmith::FileAccess::OwnerOnly;
    if (!bytes.isEmpty() && Keysmith::writeWholeFile(path, bytes, access, error))
        return true;
    failure = FileFailure(path, error);
    return false;
}

// The record names the kinds still saved; without any, it goes.
void KeyManager::forgetKind(int kind)
{
    files.remove(kind);
    if (!record)
        return;
    if (files.isEmpty()) {
        record->remove();
        record.reset();
        mark.clear();
        return;
    }
    record->setKeys(files.values());
    FileFailure ignored;
    record->write(record->state(), ignored);
}
