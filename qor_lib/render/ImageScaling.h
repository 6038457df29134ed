#pragma once

// Scaling of 32-bit pictures: an exact area-averaging down-scaler, and image and pixmap scaling that uses it
// when both sides shrink.  Any thread (pixmaps: main thread).

#include <cstdint>

class QImage;
class QPixmap;

// Averages the source's pixels into the smaller destination (a box filter), each 8-bit field of a pixel on
// its own, so channel order and premultiplication do not matter; results are truncated.  Writes nothing
// unless both sides shrink and every size and stride (in bytes) is non-zero.  The last argument completes
// the web engine's hook and is ignored.
void DownScaleImageBits(const uint32_t* src, int srcWidth, int srcHeight, int srcStride, uint32_t* dst,
                        int dstWidth, int dstHeight, int dstStride, int unused = 0);

// out becomes the source at exactly the size asked for (aspect ratio ignored): the source itself for its
// own size, the area average when both sides shrink and the source has 32-bit pixels, else the toolkit's
// smooth scaling.  A null out for a zero size or an empty source.
void ScaleQImage(const QImage& src, int width, int height, QImage& out);
void ScaleQPixmap(const QPixmap& src, int width, int height, QPixmap& out);
