#pragma once

#include <QString>

// What the settings file of a point user holds, as stored on the server.
struct UserConfig
{
    int pointId = 0;
    QString pointTitle;
    int pointType = 0;
    QString address;
    QString userName;
    int signatureType = 0;
    QString login;
    QString password;
};

// The address line of the settings file: the non-empty ones of locality,
// street and house, joined by ",".
QString userConfigAddress(const QString &locality, const QString &street, const QString &house);

// Writes (or updates) the user's "settings.ini" in Windows-1251 for the point's
// software, owner-only since it holds the password. Refuses a path outside the
// data folder's "keys" folder; false when the file could not be written.
bool writeUserConfig(const UserConfig &config, const QString &publicKeyFileName,
    const QString &privateKeyFileName, const QString &configFilePath);
