#pragma once

#include "stallwick/core/storage/settingsfile.h"

#include <QByteArray>
#include <QMap>
#include <QVariant>

class QTextCodec;
class SettingsScratch;

// One change of an INI file, drafted by QSettings on a copy of the file's
// bytes in a scratch folder: the changed bytes, checked whole, and what the
// change set, found from the lines that changed.
class SettingsDraft
{
public:
    // Keys with their values as the file gives them back; a key that the
    // change removed has an invalid value.
    using Contents = QMap<QString, QVariant>;

    // codec: the file's code page, or null for QSettings' own escaped ASCII.
    SettingsDraft(const QByteArray &original, QTextCodec *codec);

    // False when the changed bytes could not be made whole in scratch.
    bool make(const SettingsChange &change, const SettingsScratch &scratch);

    QByteArray bytes() const;
    Contents changed() const;

private:
    bool changeCopy(const SettingsChange &change, const QString &path);
    bool findChanges(const SettingsScratch &scratch);
    bool readLines(const QByteArray &lines, const QString &path, Contents &contents) const;

    QByteArray original;
    QTextCodec *codec;
    QByteArray drafted;
    Contents changes;
};
