#include "render/ImageScaling.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{
using Accumulator = std::array<float, 4>;

// Adds a pixel's four 8-bit fields, weighted, to an accumulator.
void Add(Accumulator& to, uint32_t pixel, float weight)
{
    for (int f = 0; f < 4; ++f)
        to[f] += float((pixel >> (24 - 8 * f)) & 0xFF) * weight;
}

void WriteRow(const std::vector<Accumulator>& row, int width, float scale, uint32_t* out)
{
    for (int x = 0; x < width; ++x)
    {
        uint32_t pixel = 0;
        for (int f = 0; f < 4; ++f)
            pixel |= (uint32_t(row[x][f] * scale) & 0xFF) << (24 - 8 * f);
        out[x] = pixel;
    }
}

// A pixel's four bytes in 16-bit lanes of a 64-bit word (bytes 0 and 2 at bits 0 and 16, bytes 1 and 3 at
// bits 32 and 48), so that one addition sums all four fields of up to 257 pixels.
inline uint64_t Spread(uint32_t pixel)
{
    return (pixel & 0x00FF00FFu) | (uint64_t(pixel & 0xFF00FF00u) << 24);
}

// Whole factors (every destination pixel the mean of a box of kx × ky source pixels, at most 257 of them):
// exact sums in 16-bit lanes and a division by multiplication, exact for sums below 2^16. False for other
// sizes, which take the general path.
bool DownScaleByWholeFactors(const uint32_t* src, int srcWidth, int srcHeight, int srcStride, uint32_t* dst,
                             int dstWidth, int dstHeight, int dstStride)
{
    if (srcWidth % dstWidth != 0 || srcHeight % dstHeight != 0)
        return false;
    const int kx = srcWidth / dstWidth, ky = srcHeight / dstHeight;
    if (int64_t(kx) * ky > 257)
        return false;
    const uint64_t reciprocal = (uint64_t(1) << 32) / uint64_t(kx * ky) + 1;
    const auto divide = [reciprocal](uint64_t sum, int lane) { return ((sum >> lane & 0xFFFF) * reciprocal) >> 32; };
    thread_local std::vector<uint64_t> s_Sums;
    s_Sums.resize(size_t(dstWidth));
    uint64_t* sums = s_Sums.data();
    for (int row = 0; row < dstHeight; ++row)
    {
        std::fill(sums, sums + dstWidth, 0);
        for (int j = 0; j < ky; ++j)
        {
            const auto* line = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) +
                                                                 ptrdiff_t(row * ky + j) * srcStride);
            for (int column = 0; column < dstWidth; ++column, line += kx)
            {
                uint64_t sum = 0;
                for (int i = 0; i < kx; ++i)
                    sum += Spread(line[i]);
                sums[column] += sum;
            }
        }
        auto* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(row) * dstStride);
        for (int column = 0; column < dstWidth; ++column)
        {
            const uint64_t sum = sums[column];
            out[column] = uint32_t(divide(sum, 0) | divide(sum, 32) << 8 | divide(sum, 16) << 16 | divide(sum, 48) << 24);
        }
    }
    return true;
}

bool IsScalable32Bit(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}
} // namespace

void DownScaleImageBits(const uint32_t* src, int srcWidth, int srcHeight, int srcStride, uint32_t* dst,
                        int dstWidth, int dstHeight, int dstStride, int)
{
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || srcStride == 0 || dstWidth <= 0 || dstHeight <= 0 ||
        dstStride == 0 || dstWidth >= srcWidth || dstHeight >= srcHeight)
        return;
    if (DownScaleByWholeFactors(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride))
        return;
    // Units: a source pixel is dstWidth wide and dstHeight tall, a destination pixel srcWidth wide and
    // srcHeight tall.  Weights are overlaps over the source pixel's own area.
    const float invDstWidth = float(1.0 / dstWidth), invDstHeight = float(1.0 / dstHeight);
    const float scale = float(double(dstWidth) * dstHeight / (double(srcWidth) * srcHeight));
    // Two accumulator rows of dstWidth + 1 entries; on the heap, since pages and files choose the width.
    thread_local std::vector<Accumulator> s_Rows[3];
    std::vector<Accumulator>& horizontal = s_Rows[2];
    std::vector<Accumulator>* current = &s_Rows[0];
    std::vector<Accumulator>* next = &s_Rows[1];
    for (std::vector<Accumulator>* row : {current, next, &horizontal})
        row->assign(size_t(dstWidth) + 1, Accumulator{});

    int outRow = 0;
    for (int y = 0; y < srcHeight; ++y)
    {
        const auto* line = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) +
                                                             ptrdiff_t(y) * srcStride);
        std::fill(horizontal.begin(), horizontal.end(), Accumulator{});
        for (int x = 0; x < srcWidth; ++x)
        {
            const long long start = static_cast<long long>(x) * dstWidth, end = start + dstWidth;
            const int column = int(start / srcWidth);
            const long long boundary = static_cast<long long>(column + 1) * srcWidth;
            if (end < boundary)
            {
                Add(horizontal[column], line[x], 1.0f);
                continue;
            }
            // Across a column boundary (or ending on it: a zero share for the next column).
            Add(horizontal[column], line[x], float(boundary - start) * invDstWidth);
            Add(horizontal[column + 1], line[x], float(end - boundary) * invDstWidth);
        }
        const long long start = static_cast<long long>(y) * dstHeight, end = start + dstHeight;
        const long long boundary = static_cast<long long>(outRow + 1) * srcHeight;
        const bool crosses = end >= boundary;
        const float above = crosses ? float(boundary - start) * invDstHeight : 1.0f;
        const float below = crosses ? float(end - boundary) * invDstHeight : 0.0f;
        for (int x = 0; x <= dstWidth; ++x)
            for (int f = 0; f < 4; ++f)
            {
                (*current)[x][f] += horizontal[x][f] * above;
                (*next)[x][f] += horizontal[x][f] * below;
            }
        if (crosses || y == srcHeight - 1)
        {
            if (outRow < dstHeight)
                WriteRow(*current, dstWidth, scale,
                         reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(outRow) * dstStride));
            ++outRow;
            std::fill(current->begin(), current->end(), Accumulator{});
            std::swap(current, next);
        }
    }
}

void ScaleQImage(const QImage& src, int width, int height, QImage& out)
{
    out = QImage();
    if (width <= 0 || height <= 0 || src.isNull())
        return;
    if (src.width() == width && src.height() == height)
    {
        out = src;
        return;
    }
    if (width < src.width() && height < src.height() && IsScalable32Bit(src.format()))
    {
        out = QImage(width, height, src.format());
        if (out.isNull())
            return;
        DownScaleImageBits(reinterpret_cast<const uint32_t*>(src.constBits()), src.width(), src.height(),
                           int(src.bytesPerLine()), reinterpret_cast<uint32_t*>(out.bits()), width, height,
                           int(out.bytesPerLine()));
        return;
    }
    out = src.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ScaleQPixmap(const QPixmap& src, int width, int height, QPixmap& out)
{
    out = QPixmap();
    if (width <= 0 || height <= 0 || src.isNull())
        return;
    if (src.width() == width && src.height() == height)
    {
        out = src;
        return;
    }
    QImage scaled;
    ScaleQImage(src.toImage(), width, height, scaled);
    out = QPixmap::fromImage(scaled, Qt::NoOpaqueDetection);
}
