/*
 * Scans the journal folder of pending key records and settles them. recover adopts each record
 * that no running program holds and acts on its state. Writing saves lose their files. Confirmed
 * ones are put in place and then clear older waiting files and spent Sent records. Sent user keys
 * are handed back as KeptKey, while Sent operator keys stay for takeOperatorKey. freeMark picks a
 * mark whose names clash with no file on disk and none a record names.
 */
#include "stallwick/core/storage/pendingkeys.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/pendingkeyrecord.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QStringList existing(const QStringList &paths)
{
    QStringList found;
    std::copy_if(paths.cbegin(), paths.cend(), std::back_inserter(found), existsOrLinks);
    return found;
}

// The files of a folder, dangling links included.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

// Whether the mark's names for the final path are free: no file in its folder,
// and none that a record names, starts as they do, whatever key file ending
// follows.
bool markIsFree(const QString &finalPath, const QString &mark, const QStringList &recorded)
{
    const QString start = KeyFilePair::stemOf(finalPath) + mark;
    const auto takes = [&start](const QString &path) {
        // The start must be matched whole or followed by ".": with start "/k/a1", "/k/a1.x" takes
        // it but "/k/a12.x" does not.
        return path == start || path.startsWith(start + QLatin1Char('.'));
    };
    const QDir folder = QFileInfo(start).absoluteDir();
    const QStringList entries = entriesOf(folder.absolutePath());
    return std::none_of(entries.cbegin(), entries.cend(), [&](const QString &entry) {
        return takes(folder.absoluteFilePath(entry));
    }) && std::none_of(recorded.cbegin(), recorded.cend(), takes);
}

} // namespace

PendingKeys::PendingKeys() : PendingKeys(DataFolder().pendingKeysFolderPath()) { }

PendingKeys::PendingKeys(const QString &folder) : journalFolder(folder) { }

std::unique_ptr<PendingKeyRecord> PendingKeys::newRecord(FileFailure &failure) const
{
    return PendingKeyRecord::create(journalFolder, failure);
}

QString PendingKeys::freeMark(const QStringList &finalPaths) const
{
    QStringList recorded;
    for (const QString &path : recordPaths()) {
        if (const auto record = PendingKeyRecord::inspect(path))
            recorded += record->unconfirmedPaths();
    }
    // Tries numbers from 1 upward and returns the first mark free for every final path. There is
    // no upper bound on the loop.
    for (int number = 1;; ++number) {
        const QString mark = KeyFilePair::mark(number);
        const bool free = std::all_of(finalPaths.cbegin(), finalPaths.cend(),
            [&](const QString &path) { return markIsFree(path, mark, recorded); });
        if (free)
            return mark;
    }
}

QList<PendingKeys::KeptKey> PendingKeys::recover() const
{
    QList<KeptKey> kept;
    for (const QString &path : recordPaths()) {
        // adopt gives null for a record that a running program holds, so a save in progress
        // elsewhere is left alone.
        const std::unique_ptr<PendingKeyRecord> record = PendingKeyRecord::adopt(path);
        if (!record)
            continue;
        switch (record->state()) {
        case PendingKeyRecord::State::Writing:
            record->removeUnconfirmedFiles();
            record->remove();
            break;
        case PendingKeyRecord::State::Confirmed:
            // If any rename fails, the record stays Confirmed and is tried again at the next
            // start.
            if (record->putInPlace().isEmpty()) {
                clearObsolete(*record);
                record->remove();
            }
            break;
        case PendingKeyRecord::State::Sent:
            // Sent operator records stay for takeOperatorKey. A Sent user record is dropped, and
            // its files, if any are left, are reported in kept.
            if (record->purpose().holder == KeyPurpose::Holder::User) {
                const QStringList files = existing(record->unconfirmedPaths());
                if (!files.isEmpty())
                    kept.append({ record->purpose(), files });
                record->remove();
            }
            break;
        }
    }
    removeOrphanLocks();
    return kept;
}

std::unique_ptr<PendingKeyRecord> PendingKeys::takeOperatorKey(
    const QString &agentNumber, const QString &login) const
{
    for (const QString &path : recordPaths()) {
        std::unique_ptr<PendingKeyRecord> record = PendingKeyRecord::adopt(path);
        if (!record || record->state() != PendingKeyRecord::State::Sent
            || !record->purpose().isKeyOfOperator(agentNumber, login))
            continue;
        // keys() is not empty here, since adopt refuses a record without keys. Only the first
        // pair's waiting private file is checked.
        if (existsOrLinks(record->keys().constFirst().unconfirmedPrivatePath))
            return record;
        // Nothing of it is left to settle.
        record->remove();
    }
    return nullptr;
}

void PendingKeys::clearObsolete(const PendingKeyRecord &confirmed) const
{
    const QStringList own = confirmed.unconfirmedPaths();
    const QStringList held = heldFiles();
    for (const KeyFilePair &pair : confirmed.keys()) {
        for (const QString &finalPath : { pair.privatePath, pair.publicPath }) {
            const QDir folder = QFileInfo(finalPath).absoluteDir();
            for (const QString &entry : entriesOf(folder.absolutePath())) {
                const QString path = folder.absoluteFilePath(entry);
                // A waiting file for the same final name goes only when it is neither this
                // record's own nor held by a running program's record, so a save running alongside
                // keeps its files.
                if (KeyFilePair::isWaitingName(path, finalPath) && !own.contains(path)
                    && !held.contains(path))
                    QFile::remove(path);
            }
        }
    }
    // Next, Sent records whose waiting files are all gone are dropped. The confirmed record itself
    // is skipped.
    for (const QString &path : recordPaths()) {
        if (path == confirmed.path())
            continue;
        const std::unique_ptr<PendingKeyRecord> record = PendingKeyRecord::adopt(path);
        if (record && record->state() == PendingKeyRecord::State::Sent
            && existing(record->unconfirmedPaths()).isEmpty())
            record->remove();
    }
}

QStringList PendingKeys::recordPaths() const
{
    QStringList paths;
    const QFileInfoList files
        = QDir(journalFolder).entryInfoList({ QStringLiteral("*.json") }, QDir::Files, QDir::Time);
    for (const QFileInfo &file : files) {
        if (PendingKeyRecord::isRecordName(file.fileName()))
            paths.append(file.absoluteFilePath());
    }
    return paths;
}

QStringList PendingKeys::heldFiles() const
{
    QStringList files;
    for (const QString &path : recordPaths()) {
        // A record that no running program holds is skipped, so its waiting files do not count as
        // held.
        if (!PendingKeyRecord::isHeld(path))
            continue;
        if (const auto record = PendingKeyRecord::inspect(path))
            files += record->unconfirmedPaths();
    }
    return files;
}

// A lock without its record is what a save leaves when it ends between the
// two removals; one that a save still holds stays.
void PendingKeys::removeOrphanLocks() const
{
    const QFileInfoList locks
        = QDir(journalFolder).entryInfoList({ QStringLiteral("*.lock") }, QDir::Files);
    for (const QFileInfo &lock : locks) {
        const QString record = lock.absolutePath() + QLatin1Char('/') + lock.completeBaseName()
            + QStringLiteral(".json");
        // Taking up a record that is gone removes its lock.
        if (!existsOrLinks(record) && !PendingKeyRecord::isHeld(record))
            PendingKeyRecord::adopt(record);
    }
}
