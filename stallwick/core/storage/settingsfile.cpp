#include "stallwick/core/storage/settingsfile.h"

#include "stallwick/core/storage/ownerfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>

namespace {

using Contents = QMap<QString, QVariant>;

// How long a change waits for another writer of the same file; QSettings, in
// this program or another, takes the same lock file.
constexpr int lockWait = 5000;

// A string as the file gives it back: through the code page, which turns a
// character it lacks into "?".
QVariant asReadBack(const QVariant &value, QTextCodec *codec)
{
    if (!codec || value.type() != QVariant::String)
        return value;
    return codec->toUnicode(codec->fromUnicode(value.toString()));
}

Contents contentsOf(QSettings &settings, QTextCodec *codec)
{
    Contents contents;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        contents.insert(key, asReadBack(settings.value(key), codec));
    return contents;
}

// Whether settings hold every key of contents with its value; a number or a
// flag reads back as text that converts to it.
bool holds(const QSettings &settings, const Contents &contents)
{
    for (auto entry = contents.cbegin(); entry != contents.cend(); ++entry) {
        if (!settings.contains(entry.key()) || !(entry.value() == settings.value(entry.key())))
            return false;
    }
    return true;
}

bool readWhole(const QString &path, QByteArray &bytes)
{
    QFile file;
    if (!Keysmith::openRegularFileToRead(path, file))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// The file's bytes at copy; an empty copy where there is no file yet.
bool copyFile(const QString &path, const QString &copy)
{
    QByteArray bytes;
    if (QFileInfo::exists(path) && !readWhole(path, bytes))
        return false;
    QFile file(copy);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The changed file's bytes and what they hold, made by QSettings in the
// scratch folder and read back under another name, since QSettings answers
// from memory for a file it wrote itself. Whole: every key with its value, and
// the last line ended.
bool draft(const QString &path, QTextCodec *codec, const SettingsChange &change,
    const QDir &scratch, QByteArray &bytes, Contents &contents)
{
    const QString edited = scratch.filePath(QStringLiteral("edited"));
    const QString written = scratch.filePath(QStringLiteral("written"));
    if (!copyFile(path, edited))
        return false;
    {
        QSettings file(edited, QSettings::IniFormat);
        file.setIniCodec(codec);
        change(file);
        file.sync();
        if (file.status() == QSettings::AccessError)
            return false;
        contents = contentsOf(file, codec);
    }
    if (!QFile::rename(edited, written) || !readWhole(written, bytes))
        return false;
    QSettings check(written, QSettings::IniFormat);
    check.setIniCodec(codec);
    const bool lastLineEnded = bytes.isEmpty() ? contents.isEmpty() : bytes.endsWith('\n');
    return lastLineEnded && check.allKeys().size() == contents.size() && holds(check, contents);
}

// The file replaced by its changed form, whose every write the owner-only
// writer checks and syncs.
bool replace(const QString &path, QTextCodec *codec, const SettingsChange &change,
    Contents &contents)
{
    const QFileInfo file(path);
    if (!makeOwnerOnlyPath(file.absolutePath()))
        return false;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWait))
        return false;
    QByteArray bytes;
    {
        // Gone before the file is replaced, leaving its room to the new file.
        QTemporaryDir scratch(
            file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral("-XXXXXX"));
        if (!scratch.isValid() || !draft(path, codec, change, QDir(scratch.path()), bytes, contents))
            return false;
    }
    return writeOwnerOnlyFile(path, bytes);
}

// QSettings reads its file again only when the file's size or time of change,
// to the millisecond, differs from when it last read it; a file rewritten to
// the same size within the same tick of the file system's clock is dated a
// millisecond later.
void dateLater(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(QFileInfo(path).lastModified().addMSecs(1), QFileDevice::FileModificationTime);
}

}

bool updateSettingsFile(const QString &path, const char *codec, const SettingsChange &change)
{
    Contents contents;
    return replace(path, codec ? QTextCodec::codecForName(codec) : nullptr, change, contents);
}

bool updateSettingsStore(QSettings &store, const SettingsChange &change)
{
    Contents contents;
    const bool replaced = replace(store.fileName(), nullptr, change, contents);
    store.sync();
    if (replaced && !holds(store, contents)) {
        dateLater(store.fileName());
        store.sync();
    }
    return replaced && holds(store, contents);
}
