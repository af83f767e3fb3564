#pragma once

#include "stallwick/core/storage/filefailure.h"
#include "stallwick/core/storage/keyfilepair.h"
#include "stallwick/core/storage/keypurpose.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class PendingKeyRecord;

// The journal of new key pairs in flight: a folder of the data folder
// ("pendingkeys") with one record per save (PendingKeyRecord). What a save
// left behind when its program ended, or its owner went, is settled here at
// the next start of the sign-in.
class PendingKeys
{
public:
    // A key that may be the server's, kept under its waiting names: the
    // files that are there.
    struct KeptKey
    {
        KeyPurpose purpose;
        QStringList files;
    };

    // The journal in the data folder.
    PendingKeys();
    explicit PendingKeys(const QString &folder);

    std::unique_ptr<PendingKeyRecord> newRecord(FileFailure &failure) const;
    // The first mark (".unconfirmed", ".unconfirmed2", ...) under which no
    // file waits beside any of the final paths and which no record names.
    QString freeMark(const QStringList &finalPaths) const;

    // Settles the records that no running program holds: a save that never
    // sent its key loses its waiting files; one the server confirmed has its
    // files put in place; a user key the server may hold stays where it
    // waits, and its record goes: the keys returned, of which the operator is
    // to be told. An operator's key the server may hold is left for that
    // operator's next sign-in (takeOperatorKey).
    QList<KeptKey> recover() const;
    // The newest record left behind of the operator's key upload whose
    // outcome is open, now held by the caller; null when there is none.
    std::unique_ptr<PendingKeyRecord> takeOperatorKey(
        const QString &agentNumber, const QString &login) const;
    // Once the server took the key of the record: the files of keys waiting
    // beside the same final names (earlier saves whose answer was lost), and
    // the records left behind that name them, go; those of a running save
    // stay.
    void clearObsolete(const PendingKeyRecord &confirmed) const;

private:
    // The records, the newest first.
    QStringList recordPaths() const;
    // The waiting files named by records of running saves.
    QStringList heldFiles() const;
    void removeOrphanLocks() const;

    QString journalFolder;
};
