#pragma once

#include "stallwick/core/storage/filefailure.h"
#include "stallwick/core/storage/keyfilepair.h"
#include "stallwick/core/storage/keypurpose.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace Keysmith {
class GenerationStop;
class RsaKey;
}

class PendingKeyRecord;

// Holds one RSA key pair while it is made, handed out and saved, per kind:
// kind 1 is a 4096-bit key in PEM files, every other kind a 1024-bit key in
// key BLOB files.
//
// The files a key replaces are never touched before the server holds the new
// key: saveKeys() writes both halves whole beside the final names, under
// names with a mark (".unconfirmed", or ".unconfirmed2" and on where those
// are taken; all kinds of one key manager share it), and commit() moves them
// over the final names. Until then a record in the journal of keys in flight
// (PendingKeys) says whose key it is, where its files wait and how far the
// save has come, so that a save cut short by a crash is settled at the next
// start. A key manager that goes without a commit removes its waiting files,
// unless its key was sent (markSent): those stay, with the record, whatever
// becomes of the owner, until the server's answer to that very request shows
// it did not take the key (markNotTaken).
//
// One thread uses a key manager at a time; only stopGeneration() may come from
// another thread while generate() runs.
class KeyManager : public QObject
{
    Q_OBJECT

public:
    explicit KeyManager(QObject *parent = nullptr);
    // The key files of a save left behind with its outcome open, taken over
    // for the server to settle: no key is held, the files wait as recorded,
    // and the key counts as sent.
    explicit KeyManager(std::unique_ptr<PendingKeyRecord> record, QObject *parent = nullptr);
    ~KeyManager() override;

    void generate(int kind);
    // generate() on a worker thread that ends with it: the crypto library's
    // state of the thread is freed before it returns.
    void generateOnWorker(int kind);
    // A generation under way gives up within moments and leaves no key, and
    // so does every later one.
    void stopGeneration();
    bool hasKey() const;
    bool isSaved(int kind) const;
    QByteArray privateKeyData(int kind) const;
    QByteArray publicKeyData(int kind) const;
    // The names the key files of kind take once the server holds the key.
    QString privateKeyPath(int kind) const;
    QString publicKeyPath(int kind) const;
    // Where they wait until then.
    QString unconfirmedPrivateKeyPath(int kind) const;
    QString unconfirmedPublicKeyPath(int kind) const;
    // Every waiting file, kind by kind, private half first.
    QStringList unconfirmedFiles() const;

    // Whose key it is, for the record; set before the first save.
    void setPurpose(const KeyPurpose &purpose);
    bool saveKeys(const QString &privatePath, const QString &publicPath, int kind);
    // Why the last save failed: the file and the system's reason; empty when
    // no file was at fault (no key held, the kind saved already).
    FileFailure saveFailure() const;

    // The record says from now on that the key may reach the server; may
    // run on a worker thread ahead of markSent(). False, with saveFailure()
    // set, when the record cannot be written: the key must not be sent then.
    bool recordSending();
    // Just before the request that carries the key goes out: recordSending()
    // if that has not run, and from now on the waiting files stay whatever
    // becomes of this key manager.
    bool markSent();
    bool isSent() const;
    // The server's answer to the request showed that it did not take the
    // key: the waiting files may go again.
    void markNotTaken();

    // The waiting files of kind go, unless the key was sent.
    void removeFiles(int kind);
    // The server holds the key: the waiting files take their final names,
    // replacing the files there, and the files of earlier keys that waited
    // beside those names go. The final names that could not take their file;
    // their files still wait, and the next start puts them in place.
    QStringList commit();
    bool isCommitted() const;
    // The operator has been told where the waiting files are: they stay
    // there, and their record goes.
    void release();

private:
    bool openRecord();
    bool writeKeyFile(const QString &path, const QByteArray &bytes, bool isPublic);
    void forgetKind(int kind);

    Keysmith::RsaKey *key = nullptr;
    const std::unique_ptr<Keysmith::GenerationStop> generationStop;
    bool committed = false;
    bool sent = false;
    KeyPurpose keyPurpose;
    QString mark;
    QMap<int, KeyFilePair> files;
    std::unique_ptr<PendingKeyRecord> record;
    FileFailure failure;
};
