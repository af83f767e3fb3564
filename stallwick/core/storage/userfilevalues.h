#pragma once

#include "client/addressrecord.h"

#include <QString>

class IStageUser;

// The stored values of a user and its point that the user's settings file and
// QR image carry, read on the thread that owns the stage objects and handed
// to a writer elsewhere as plain values. The password is among them: a
// record of this kind lives no longer than the write.
struct UserFileValues
{
    // Empty (isValid() false) without a user or its point.
    static UserFileValues of(IStageUser *user);
    bool isValid() const;

    bool valid = false;
    int pointId = 0;
    QString pointTitle;
    int pointType = 0;
    AddressRecord address;
    QString name;
    int signatureType = 0;
    QString login;
    QString password;
};
