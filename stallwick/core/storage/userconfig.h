#pragma once

#include <QString>

class IStageUser;
struct AddressRecord;
struct UserFileValues;

// The code page of "settings.ini", the one the point's software reads it in.
extern const char UserConfigCodec[];

// The address line of a user's settings file: the non-empty ones of locality,
// street and house, joined by ",".
QString userConfigAddress(const AddressRecord &address);

// Writes (or updates) the user's "settings.ini" in Windows-1251 for the point's
// software from the stored values of the user and its point; the file is
// owner-only since it holds the password. The point's title, its address and
// the user's name have their control characters replaced by "_", as in the
// file names; the login and the password are written as they are. Refuses a
// path outside the data folder's "keys" folder. True only once the file on
// disk holds it all; false when it could not be written whole, with a file
// written before kept as it was.
bool writeUserConfig(IStageUser *user, const QString &publicKeyFileName,
    const QString &privateKeyFileName, const QString &configFilePath);
// The same from values read before; it may run on any thread.
bool writeUserConfig(const UserFileValues &user, const QString &publicKeyFileName,
    const QString &privateKeyFileName, const QString &configFilePath);
