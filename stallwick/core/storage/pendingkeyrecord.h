#pragma once

#include "stallwick/core/storage/filefailure.h"
#include "stallwick/core/storage/keyfilepair.h"
#include "stallwick/core/storage/keypurpose.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The record of one new key pair in flight, a small owner-only JSON file in
// the journal folder, written whole at every change: whose key it is, where
// its files wait and which names they take, and how far the save has come.
// The program that writes it holds a lock on a file beside it ("<id>.lock")
// for as long as it owns the save, so that another run of the program never
// takes a record of a live save for one that was left behind.
class PendingKeyRecord
{
public:
    enum class State {
        Writing, // the key files are being written; no request has gone out
        Sent, // the request may have reached the server: its outcome is open
        Confirmed, // the server took the key: the files are being put in place
    };

    // A new record in the folder, made with any missing parent, its lock
    // held; nothing is written yet. Null, with failure set, when the folder
    // or the lock cannot be made.
    static std::unique_ptr<PendingKeyRecord> create(const QString &folder, FileFailure &failure);
    // The record in the file at path, locked now by this program; null when a
    // live program holds it, or when it is gone or cannot be read.
    static std::unique_ptr<PendingKeyRecord> adopt(const QString &path);
    // The record in the file at path as it stands, whoever holds it, for
    // reading only; null when it is gone or cannot be read.
    static std::unique_ptr<PendingKeyRecord> inspect(const QString &path);
    // Whether a running program holds the record at path.
    static bool isHeld(const QString &path);
    // Whether a file of the journal folder is a record.
    static bool isRecordName(const QString &fileName);
    // The lock goes; the record stays for the next start.
    ~PendingKeyRecord();

    QString path() const;
    State state() const;
    KeyPurpose purpose() const;
    void setPurpose(const KeyPurpose &purpose);
    QString mark() const;
    void setMark(const QString &mark);
    QList<KeyFilePair> keys() const;
    void setKeys(const QList<KeyFilePair> &keys);
    // Every file the key waits in, whether it is there or not.
    QStringList unconfirmedPaths() const;

    // Writes the record whole in that state; false, with failure set and the
    // file left as it was, when it cannot.
    bool write(State state, FileFailure &failure);
    // Each waiting key file takes its final name, replacing what is there;
    // one that is no longer there was moved already. The final names that
    // could not take theirs.
    QStringList putInPlace() const;
    void removeUnconfirmedFiles() const;
    // The record and its lock go.
    void remove();

private:
    PendingKeyRecord(const QString &path, int lockDescriptor);
    bool read();
    QByteArray content() const;

    QString recordPath;
    int lock = -1;
    State currentState = State::Writing;
    KeyPurpose keyPurpose;
    QString keyMark;
    QList<KeyFilePair> keyFiles;
};
