#pragma once

#include <QString>

#include <functional>

class QSettings;

// INI files written through QSettings, whole or not at all.
//
// QSettings writes its file through QSaveFile, whose commit() in Qt 5.15
// reports success when the last bytes do not reach the disk (a full disk, a
// file size limit) and renames the empty or cut file over the good one. So
// QSettings never writes the file itself here: it writes a copy in a scratch
// folder beside it, the copy is read back and checked, and only then do its
// bytes replace the file, owner-only. The scratch folder goes in every case.

using SettingsChange = std::function<void(QSettings &)>;

// Applies change to the INI file at path (codec: its code page, or null for
// QSettings' own escaped ASCII); keys that change leaves alone stay. Missing
// folders are made owner-only. True once the file on disk holds every key
// with its value; false with the file as it was when the changed file could
// not be written whole.
bool updateSettingsFile(const QString &path, const char *codec, const SettingsChange &change);

// The same for the file of the settings store, which is then read again: the
// store holds what its file holds, before and after a failure. Changes reach
// the store only this way, so that it never has changes of its own to write
// when it syncs by itself (on an event, at its end).
bool updateSettingsStore(QSettings &store, const SettingsChange &change);
