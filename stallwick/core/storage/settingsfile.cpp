#include "stallwick/core/storage/settingsfile.h"

#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/settingsdraft.h"
#include "stallwick/core/storage/settingslock.h"
#include "stallwick/core/storage/settingsscratch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <QTextCodec>

namespace {

// How long a change waits for another writer of the same file; QSettings, in
// this program or another, takes the same lock file.
constexpr int lockWait = 5000;

// The file's bytes and the time it last changed; none where there is no file
// yet.
bool readCurrent(const QString &path, QByteArray &bytes, QDateTime &changedAt)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    changedAt = info.lastModified();
    QFile file;
    if (!Keysmith::openRegularFileToRead(path, file))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// The draft made in the first place that takes it whole: a folder in memory
// that is full leaves it to the file's own folder. The scratch folder goes
// before the file is replaced, leaving its room to the new file.
bool draftSomewhere(const QString &path, const SettingsChange &change, SettingsDraft &draft)
{
    const QStringList places = SettingsScratch::places(path);
    for (const QString &place : places) {
        const SettingsScratch scratch(place, path);
        if (scratch.isValid() && draft.make(change, scratch))
            return true;
    }
    return false;
}

// QSettings reads its file again only when the file's size or time of change,
// to the millisecond, differs from when it last read it: the new file is
// dated later than the one it replaced, also within the same tick of the file
// system's clock.
void dateAfter(const QString &path, const QDateTime &replacedAt)
{
    if (!replacedAt.isValid() || QFileInfo(path).lastModified() > replacedAt)
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(replacedAt.addMSecs(1), QFileDevice::FileModificationTime);
}

// The changed file in place, whole and owner-only; a file that holds the
// change already is left as it is.
bool putInPlace(const QString &path, const QByteArray &bytes, const QByteArray &original,
    const QDateTime &originalAt)
{
    if (bytes == original && (!QFileInfo::exists(path) || restrictToOwner(path)))
        return true;
    if (!writeOwnerOnlyFile(path, bytes))
        return false;
    dateAfter(path, originalAt);
    return true;
}

// One change of the file at path, under its lock: drafted, then put in
// place.
bool applyChange(const QString &path, QTextCodec *codec, const SettingsChange &change)
{
    if (!makeOwnerOnlyPath(QFileInfo(path).absolutePath()))
        return false;
    SettingsLock lock(path);
    if (!lock.take(lockWait))
        return false;
    SettingsScratch::clearLeftovers(path);
    QByteArray original;
    QDateTime originalAt;
    if (!readCurrent(path, original, originalAt))
        return false;
    SettingsDraft draft(original, codec);
    return draftSomewhere(path, change, draft)
        && putInPlace(path, draft.bytes(), original, originalAt);
}

}

bool updateSettingsFile(const QString &path, const char *codec, const SettingsChange &change)
{
    return applyChange(path, codec ? QTextCodec::codecForName(codec) : nullptr, change);
}

bool updateSettingsStore(QSettings &store, const SettingsChange &change)
{
    return applyChange(store.fileName(), nullptr, change);
}

QSettings &currentStore(QSettings &store)
{
    store.sync();
    return store;
}
