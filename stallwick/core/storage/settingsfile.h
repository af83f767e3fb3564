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

// The same for the file of the settings store, which is then read again
// before the lock goes: the store holds what its file holds, before and after
// a failure, and true means that it holds what the change set. Changes reach
// the store only this way, so that it never has changes of its own to write
// when it syncs by itself (on an event, at its end).
bool updateSettingsStore(QSettings &store, const SettingsChange &change);
