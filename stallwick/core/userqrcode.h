#pragma once

#include <QByteArray>
#include <QString>

// The content of a user's QR image: version 1, the login (ISO-8859-1), the
// point id and the private key BLOB, with big-endian lengths. Empty when a
// length does not fit its field.
QByteArray userQrPayload(const QString &login, int pointId, const QByteArray &privateKey);

// Writes the QR code of payload as a 1024 x 1024 image, owner-only since it
// carries the private key. False, with any older file left as it was, when the
// payload does not fit a QR code or the image could not be written; refuses a
// path outside the data folder's "keys" folder.
bool writeQrCodeImage(const QByteArray &payload, const QString &path);
