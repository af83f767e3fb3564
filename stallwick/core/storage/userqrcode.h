#pragma once

#include <QByteArray>
#include <QString>

class IStageUser;
struct UserFileValues;

// The content of a user's QR image: version 1, the login (ISO-8859-1), the
// point id and the private key BLOB, with big-endian lengths. Empty when a
// length does not fit its field.
QByteArray userQrPayload(const QString &login, int pointId, const QByteArray &privateKey);

// Writes the QR image of the user's stored login, the point's stored id and the
// private key BLOB as a 1024 x 1024 picture, owner-only since it carries the
// private key. False, with any older file left as it was, when the payload
// does not fit a QR code (any 4096-bit key) or the image could not be written;
// refuses a path outside the data folder's "keys" folder.
bool writeUserQrCode(IStageUser *user, const QByteArray &privateKey, const QString &path);
// The same from values read before; it may run on any thread.
bool writeUserQrCode(const UserFileValues &user, const QByteArray &privateKey, const QString &path);
