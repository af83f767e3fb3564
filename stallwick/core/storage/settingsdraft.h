#pragma once

#include "stallwick/core/storage/settingsfile.h"

#include <QByteArray>

class QTextCodec;
class SettingsScratch;

// One change of an INI file, drafted by QSettings on a copy of the file's
// bytes in a scratch folder: the changed bytes, checked whole.
class SettingsDraft
{
public:
    // codec: the file's code page, or null for QSettings' own escaped ASCII.
    SettingsDraft(const QByteArray &original, QTextCodec *codec);

    // False when the changed bytes could not be made whole in scratch.
    bool make(const SettingsChange &change, const SettingsScratch &scratch);

    QByteArray bytes() const;

private:
    QByteArray original;
    QTextCodec *codec;
    QByteArray drafted;
};
