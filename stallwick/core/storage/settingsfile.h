#pragma once

#include <QString>

#include <functional>

class QSettings;

// INI files written through QSettings, whole or not at all, by any number of
// runs of the program at once.
//
// QSettings writes its file through QSaveFile, whose commit() in Qt 5.15
// reports success when the last bytes do not reach the disk (a full disk, a
// file size limit) and renames the empty or cut file over the good one. So
// QSettings never writes the file itself here. A change takes the lock file
// that QSettings writers of the file take, so that it starts from the file as
// it is; QSettings applies it to a copy in a scratch folder (settingsscratch.h),
// whose bytes are checked whole and only then replace the file, owner-only.

using SettingsChange = std::function<void(QSettings &)>;

// Applies change to the INI file at path (codec: its code page, or null for
// QSettings' own escaped ASCII); keys that change leaves alone stay, also
// those that another run changed meanwhile. Missing folders are made
// owner-only. True once the file on disk holds every key with its value, and
// without a write when it held them already; false with the file as it was
// when the changed file could not be written whole.
bool updateSettingsFile(const QString &path, const char *codec, const SettingsChange &change);

// The same for the file of the settings store, whose own contents stay as
// they were: it reads the changed file when it is next read (currentStore).
// Changes reach the store's file only this way, so that the store never has
// changes of its own to write when it syncs by itself (on an event, at its
// end).
bool updateSettingsStore(QSettings &store, const SettingsChange &change);

// The store as its file is now, for reading. QSettings reads its file again
// when the file's size or time of change differs from what it read last,
// which a change of the file always gives (the new file is dated later than
// the one it replaced), also a change made by another run; otherwise it only
// looks at the file. Every reader of the store reads through here.
QSettings &currentStore(QSettings &store);
