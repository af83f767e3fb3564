#ifndef STALLWICK_CORE_WINDOWBLUR_H
#define STALLWICK_CORE_WINDOWBLUR_H

#include <QImage>
#include <QPixmap>
#include <QSize>

// The blur under the main window's overlay: the window's picture reduced to
// a quarter of its size and blurred there, then stretched back to a size.
// Reducing and stretching are separate so that a window being resized can
// stretch the picture it has to each new size and blur afresh only once the
// resizing has stopped.
namespace WindowBlur {

// The picture at a quarter of its size, blurred: three box passes of
// radius 2 there come close to a Gaussian blur of radius 10 on the whole.
QImage reducedAndBlurred(const QImage &picture);

// The reduced picture drawn smooth at size, with the given pixel ratio.
QPixmap stretched(const QImage &reduced, const QSize &size, qreal devicePixelRatio);

} // namespace WindowBlur

#endif
