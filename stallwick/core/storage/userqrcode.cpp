/*
 * Turns a user's login, point id and private key into a QR image. The payload is packed, encoded
 * by libqrencode, painted on a white 1024-pixel square, saved in the format of the path's suffix
 * and written owner-only. Any failed step returns false before writing.
 */
#include "stallwick/core/storage/userqrcode.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/userfilevalues.h"

#include <QBuffer>
#include <QDataStream>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <qrencode.h>

#include <limits>
#include <memory>

namespace {

const int imageSize = 1024;
const int margin = 50;
// The width that the modules share: the code starts at the margin and may
// reach the right and bottom edges.
const int codeArea = imageSize - margin;

using QrCode = std::unique_ptr<QRcode, decltype(&QRcode_free)>;

bool fitsLength(const QByteArray &data)
{
    // Lengths are written as signed 16-bit values, so each part holds at most 32767 bytes.
    return data.size() <= std::numeric_limits<qint16>::max();
}

QImage drawQrCode(const QRcode &code)
{
    QImage image(imageSize, imageSize, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(0, 0, imageSize, imageSize), Qt::white);
    // For a code 57 modules wide, 974 / 57 gives 17 pixels a module, so the code spans pixels 50
    // to 1019.
    const int moduleSize = codeArea / code.width;
    for (int y = 0; y < code.width; ++y) {
        for (int x = 0; x < code.width; ++x) {
            if (code.data[y * code.width + x] & 1)
                painter.fillRect(QRectF(margin + x * moduleSize, margin + y * moduleSize,
                                     moduleSize, moduleSize),
                    Qt::black);
        }
    }
    return image;
}

QByteArray encodeImage(const QImage &image, const QString &path)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    // The suffix picks the format, "png" for a "_QR.png" path; a failed save gives an empty array.
    if (!image.save(&buffer, QFileInfo(path).suffix().toLatin1().constData()))
        return QByteArray();
    return encoded;
}

}

QByteArray userQrPayload(const QString &login, int pointId, const QByteArray &privateKey)
{
    const QByteArray loginBytes = login.toLatin1();
    if (!fitsLength(loginBytes) || !fitsLength(privateKey))
        return QByteArray();

    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    // Big-endian layout: version byte 1, login length and login, 32-bit point id, key length and
    // key. Login "ab", point 7 and a 3-byte key make 14 bytes.
    stream << qint8(1) << qint16(loginBytes.size());
    stream.writeRawData(loginBytes.constData(), loginBytes.size());
    stream << qint32(pointId) << qint16(privateKey.size());
    stream.writeRawData(privateKey.constData(), privateKey.size());
    return payload;
}

bool writeUserQrCode(IStageUser *user, const QByteArray &privateKey, const QString &path)
{
    return writeUserQrCode(UserFileValues::of(user), privateKey, path);
}

bool writeUserQrCode(const UserFileValues &user, const QByteArray &privateKey, const QString &path)
{
    if (!user.isValid() || !isInsideFolder(path, DataFolder().keysFolderPath()))
        return false;
    const QByteArray payload = userQrPayload(user.login, user.pointId, privateKey);
    if (payload.isEmpty())
        return false;
    // Version 0 lets the library pick the smallest version that holds the payload at level M; the
    // unique_ptr frees the code on every return.
    QrCode code(QRcode_encodeData(payload.size(),
                    reinterpret_cast<const unsigned char *>(payload.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return false;
    const QByteArray image = encodeImage(drawQrCode(*code), path);
    return !image.isEmpty() && writeOwnerOnlyFile(path, image);
}
