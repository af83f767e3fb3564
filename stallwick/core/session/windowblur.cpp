#include "stallwick/core/session/windowblur.h"

#include <QPainter>
#include <QVector>

#include <cstring>

namespace {

constexpr int BlurScale = 4;
constexpr int BlurRadius = 2;
constexpr int BlurPasses = 3;
constexpr int BlurWidth = 2 * BlurRadius + 1;

// Running sums of the four channels of a box of pixels.
struct ChannelSums
{
    int red = 0, green = 0, blue = 0, alpha = 0;

    void add(QRgb pixel)
    {
        red += qRed(pixel);
        green += qGreen(pixel);
        blue += qBlue(pixel);
        alpha += qAlpha(pixel);
    }
    void remove(QRgb pixel)
    {
        red -= qRed(pixel);
        green -= qGreen(pixel);
        blue -= qBlue(pixel);
        alpha -= qAlpha(pixel);
    }
    QRgb average() const
    {
        return qRgba(red / BlurWidth, green / BlurWidth, blue / BlurWidth, alpha / BlurWidth);
    }
};

// One box pass along a row. The row is copied with its end pixels repeated
// BlurRadius times on either side, so that the box never leaves the copy.
void blurRow(QRgb *row, int count, QVector<QRgb> &padded)
{
    padded.resize(count + 2 * BlurRadius + 1);
    std::fill_n(padded.begin(), BlurRadius, row[0]);
    std::memcpy(padded.data() + BlurRadius, row, size_t(count) * sizeof(QRgb));
    std::fill(padded.begin() + BlurRadius + count, padded.end(), row[count - 1]);
    ChannelSums sums;
    for (int i = 0; i < BlurWidth; ++i)
        sums.add(padded[i]);
    for (int i = 0; i < count; ++i) {
        row[i] = sums.average();
        sums.add(padded[i + BlurWidth]);
        sums.remove(padded[i]);
    }
}

// One box pass down every column at once, row by row, reading the rows
// from a copy of the image taken before the pass.
void blurColumns(QImage &image, QVector<ChannelSums> &sums)
{
    const QImage source = image.copy();
    const int height = image.height();
    const int width = image.width();
    const auto sourceRow = [&source, height](int y) {
        return reinterpret_cast<const QRgb *>(source.constScanLine(qBound(0, y, height - 1)));
    };
    sums.fill(ChannelSums(), width);
    for (int y = -BlurRadius; y <= BlurRadius; ++y) {
        const QRgb *row = sourceRow(y);
        for (int x = 0; x < width; ++x)
            sums[x].add(row[x]);
    }
    for (int y = 0; y < height; ++y) {
        auto *target = reinterpret_cast<QRgb *>(image.scanLine(y));
        const QRgb *entering = sourceRow(y + BlurRadius + 1);
        const QRgb *leaving = sourceRow(y - BlurRadius);
        for (int x = 0; x < width; ++x) {
            target[x] = sums[x].average();
            sums[x].add(entering[x]);
            sums[x].remove(leaving[x]);
        }
    }
}

void boxBlur(QImage &image)
{
    QVector<QRgb> padded;
    QVector<ChannelSums> sums;
    for (int pass = 0; pass < BlurPasses; ++pass) {
        for (int y = 0; y < image.height(); ++y)
            blurRow(reinterpret_cast<QRgb *>(image.scanLine(y)), image.width(), padded);
        blurColumns(image, sums);
    }
}

} // namespace

namespace WindowBlur {

QImage reducedAndBlurred(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    const QSize small = (picture.size() / BlurScale).expandedTo(QSize(1, 1));
    QImage reduced = picture.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    boxBlur(reduced);
    return reduced;
}

// Stretched by the painter, which draws the blurred picture smooth at a
// fraction of the cost of a smooth QImage::scaled.
QPixmap stretched(const QImage &reduced, const QSize &size, qreal devicePixelRatio)
{
    if (reduced.isNull() || size.isEmpty())
        return QPixmap();
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(result.rect(), reduced);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return QPixmap::fromImage(std::move(result));
}

} // namespace WindowBlur
