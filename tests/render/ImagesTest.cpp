// Pictures read, written and scaled, and the image script object.

#include "render/BitmapCache.h"
#include "render/ImageOM.h"
#include "render/ImageScaling.h"
#include "render/Images.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <cstring>
#include <vector>

namespace
{
// CRC-32 in the bit-reflected form PNG uses, computed a bit at a time without a table. The
// register starts as all ones and is inverted on return, so an empty input gives 0.
uint32_t Crc32(const uint8_t* bytes, size_t length)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < length; ++i)
    {
        crc ^= bytes[i];
        // The low bit decides whether the polynomial is mixed in: 0 - 1 wraps to a mask of all
        // ones and 0 - 0 to none, which saves a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    // The shift must be signed: it runs 24, 16, 8, 0 and ends the loop at -8. The value 13 goes
    // out as 00 00 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// The signature and a valid header chunk announcing the size, and nothing else.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The chunk length counts the data alone: 4 bytes of width, 4 of height and the 5 below,
    // without the chunk type or the checksum.
    PutBigEndian(png, 13);
    // Marked after the length because the checksum covers the type and the data but not the
    // length.
    const size_t chunk = png.size();
    for (char c : {'I', 'H', 'D', 'R'})
        png.push_back(uint8_t(c));
    PutBigEndian(png, width);
    PutBigEndian(png, height);
    for (uint8_t b : {8, 6, 0, 0, 0}) // 8-bit RGBA, no interlace
        png.push_back(b);
    PutBigEndian(png, Crc32(png.data() + chunk, png.size() - chunk));
    return png;
}
} // namespace

TEST(DownScaleImageBits, AveragesEachFieldAndTruncates)
{
    // 4 × 4 to 2 × 2: each field of the top-left block holds 1, 2, 2, 2 (mean 1.75).
    std::array<uint32_t, 16> src;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src[y * 4 + x] = (x == 0 && y == 0) ? 0x01010101 : 0x02020202;
    // The top-right block alternates full and empty fields, so a sum that spilled into the
    // neighbouring field would change the result.
    src[2] = src[3] = src[6] = src[7] = 0xFF00FF00;
    std::array<uint32_t, 4> dst{};
    // The strides are in bytes: 4 pixels of 4 bytes make 16, and 2 make 8.
    DownScaleImageBits(src.data(), 4, 4, 16, dst.data(), 2, 2, 8);
    EXPECT_EQ(dst[0], 0x01010101u);
    EXPECT_EQ(dst[1], 0xFF00FF00u);
    EXPECT_EQ(dst[2], 0x02020202u);

    // Not smaller in both directions: nothing written.
    std::array<uint32_t, 2> untouched = {7, 7};
    // The width shrinks from 3 to 2 but the height stays 1, which is enough to leave the
    // destination alone.
    DownScaleImageBits(src.data(), 3, 1, 12, untouched.data(), 2, 1, 8);
    EXPECT_EQ(untouched, (std::array<uint32_t, 2>{7, 7}));

    // 3 × 3 to 2 × 2: the middle row and column count half and half.
    const std::array<uint32_t, 9> grid = {0, 0, 90, 0, 0, 90, 90, 90, 90};
    // Each destination pixel covers 1.5 source pixels a side, so its weights add up to 1.5 · 1.5 =
    // 2.25. The grid's values stay below 256 and so fill only the lowest field.
    std::array<uint32_t, 4> out{};
    DownScaleImageBits(grid.data(), 3, 3, 12, out.data(), 2, 2, 8);
    // Lower right: (¼·0 + ½·90 + ½·90 + 1·90) / 2.25 = 80; the others 135 / 2.25 = 60 and 0.
    EXPECT_EQ(out, (std::array<uint32_t, 4>{0, 60, 60, 80}));
}

// Boxes of whole factors, up to 256 pixels of fields up to 255: exact truncated means of every field.
TEST(DownScaleImageBits, WholeFactorBoxesGiveExactTruncatedMeans)
{
    struct Case
    {
        int kx, ky;
    };
    // The fixed seed gives the same pixels on each run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    // The last two boxes hold 256 pixels each, where a field's sum can reach 256 · 255 = 65,280,
    // just within 16 bits.
    for (const Case c : {Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 2}, Case{2, 7}, Case{128, 2}, Case{16, 16}})
    {
        const int dstWidth = 3, dstHeight = 2, width = c.kx * dstWidth, height = c.ky * dstHeight;
        // The all-white pass reaches the largest sums and must give exactly 255; a mean falling
        // slightly short would truncate to 254.
        for (const bool brightest : {false, true})
        {
            std::vector<uint32_t> src(size_t(width) * height);
            for (uint32_t& pixel : src)
                pixel = brightest ? 0xFFFFFFFF : uint32_t(random());
            std::vector<uint32_t> dst(size_t(dstWidth) * dstHeight);
            DownScaleImageBits(src.data(), width, height, width * 4, dst.data(), dstWidth, dstHeight, dstWidth * 4);
            for (int y = 0; y < dstHeight; ++y)
                for (int x = 0; x < dstWidth; ++x)
                {
                    uint32_t want = 0;
                    for (int field = 0; field < 4; ++field)
                    {
                        uint64_t sum = 0;
                        for (int j = 0; j < c.ky; ++j)
                            for (int i = 0; i < c.kx; ++i)
                                sum += src[size_t(y * c.ky + j) * width + size_t(x * c.kx + i)] >> (8 * field) & 0xFF;
                        // Integer division truncates as the scaler must, and a mean is at most
                        // 255, so the shifted fields never overlap.
                        want |= uint32_t(sum / uint64_t(c.kx * c.ky)) << (8 * field);
                    }
                    ASSERT_EQ(dst[size_t(y) * dstWidth + x], want) << c.kx << " x " << c.ky << " at " << x << ", " << y;
                }
        }
    }
}

TEST(DownScaleImageBits, VeryWideDestinationsNeedNoLargeStack)
{
    // A million destination pixels a row: 32 MB of accumulators, far beyond a thread's stack.
    const int width = 1000001;
    std::vector<uint32_t> src(size_t(width) * 2, 0x40404040);
    // One pixel narrower and one row instead of two: both sides shrink, as averaging requires. The
    // zero fill makes a pixel left unwritten fail the check.
    std::vector<uint32_t> dst(width - 1, 0);
    DownScaleImageBits(src.data(), width, 2, width * 4, dst.data(), width - 1, 1, (width - 1) * 4);
    // Single-precision weights of a millionth may truncate the mean one step down.
    for (uint32_t pixel : {dst.front(), dst[width / 2], dst.back()})
        EXPECT_TRUE(pixel == 0x40404040u || pixel == 0x3F3F3F3Fu) << std::hex << pixel;
}

TEST(ScaleQImage, AreaAverageOnlyWhenBothSidesShrink)
{
    QImage src(100, 50, QImage::Format_ARGB32);
    src.fill(0xFF336699);
    QImage out;
    ScaleQImage(src, 50, 25, out);
    EXPECT_EQ(out.size(), QSize(50, 25));
    // Averaging a single colour must give that colour back, alpha included.
    EXPECT_EQ(out.pixel(10, 10), 0xFF336699u);
    // One side grows here, so only the size is checked, not the pixels.
    ScaleQImage(src, 200, 25, out);
    EXPECT_EQ(out.size(), QSize(200, 25));
    ScaleQImage(src.convertToFormat(QImage::Format_Indexed8), 50, 25, out);
    EXPECT_EQ(out.size(), QSize(50, 25));
    // The image still holds the previous 50 × 25 result, so the null check shows that an empty
    // target size clears it.
    ScaleQImage(src, 0, 25, out);
    EXPECT_TRUE(out.isNull());
}

TEST(Images, ReadAndWritePictures)
{
    QImage image;
    EXPECT_FALSE(LoadQImage(image, L"/nonexistent/picture.png"));
    EXPECT_TRUE(image.isNull());

    QImage src(7, 5, QImage::Format_RGB32);
    src.fill(0xFF204060);
    ByteVector png;
    ASSERT_TRUE(WriteQImageToMemoryBuffer(src, png));
    ASSERT_TRUE(LoadQImageFromMemoryBuffer(image, png));
    // The source was RGB32, yet the loaded picture is ARGB32, with the opaque alpha in its pixels.
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(3, 2), 0xFF204060u);
    // The buffer still holds the bytes written above, so finding it empty shows that a failed
    // write clears it.
    EXPECT_FALSE(WriteQImageToMemoryBuffer(QImage(), png));
    EXPECT_TRUE(png.empty());

    // PNG only from memory.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(src.save(&buffer, "JPG"));
    EXPECT_FALSE(LoadQImageFromMemoryBuffer(image, jpeg.constData(), size_t(jpeg.size())));

    // A header announcing 100,000 × 100,000 pixels is refused before decoding.
    const std::vector<uint8_t> huge = PngHeader(100000, 100000);
    // At 4 bytes a pixel the announced picture would need 40 GB.
    EXPECT_FALSE(LoadQImageFromMemoryBuffer(image, huge.data(), huge.size()));
    EXPECT_TRUE(image.isNull());
}

TEST(ImageOM, SaveReportsFailures)
{
    CRefPtr<ImageOM> object(new ImageOM);
    QTemporaryDir dir;
    const QorVariant path(dir.filePath("shot.png").toStdWString());
    QorVariant result;
    // A new object has no picture: it reports itself invalid, and saving returns false even though
    // the path can be written.
    EXPECT_EQ(object->get_isValid().ToBool(), false);
    MethodArgs args(1, &path);
    EXPECT_FALSE(object->save(args).ToBool());

    // The getter returns a reference, so assigning through it gives the object its picture. The
    // fill follows because a newly sized QImage has uninitialised pixels.
    object->GetImage() = QImage(4, 4, QImage::Format_ARGB32);
    object->GetImage().fill(Qt::red);
    EXPECT_TRUE(object->get_isValid().ToBool());
    EXPECT_TRUE(object->save(args).ToBool());
    // Directories cannot be created under /proc, so this write fails even for root.
    const QorVariant unwritable(std::wstring(L"/proc/qor-no-such-dir/shot.png"));
    MethodArgs bad(1, &unwritable);
    EXPECT_FALSE(object->save(bad).ToBool());
    // A missing path raises a script exception, whereas a write that fails only returns false.
    MethodArgs none(0, nullptr);
    EXPECT_TRUE(object->save(none).IsException());
}

TEST(BitmapCache, MissingPicturesAreKeptEmptyAndScaledCopiesFollowTheDeviceSize)
{
    // These are static because QGuiApplication keeps referring to argc and argv for as long as it
    // lives. QPixmap needs the application object, which an earlier test in the process may
    // already have made.
    static int argc = 1;
    static char name[] = "test_render";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv); // kept to the end of the process
    const std::shared_ptr<BitmapCacheEntry> missing = GetBitmapCache().GetItem(L"no-such-picture.png");
    EXPECT_TRUE(missing->pixmap.isNull());
    int width = 0, height = 0;
    EXPECT_FALSE(GetImageSize(L"no-such-picture.png", width, height));
    // The same entry comes back, so a failed lookup is remembered too. Holding the first pointer
    // keeps that entry alive for the comparison.
    EXPECT_EQ(GetBitmapCache().GetItem(L"no-such-picture.png"), missing);

    BitmapCacheEntry entry;
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    entry.pixmap = QPixmap::fromImage(picture);
    // The size asked for is multiplied by the device scale: 16 · 1.5 = 24 and 8 · 1.5 = 12.
    entry.EnsureScaledImage(1.5, 16, 8);
    EXPECT_EQ(entry.scaledPixmap.size(), QSize(24, 12));
    // A pixmap's cache key changes with its contents, so an equal key after the repeated call
    // shows that the copy was not made again.
    const qint64 key = entry.scaledPixmap.cacheKey();
    entry.EnsureScaledImage(1.5, 16, 8);
    EXPECT_EQ(entry.scaledPixmap.cacheKey(), key);
    // A new scale with the same size must replace the copy: 16 · 2 = 32 and 8 · 2 = 16.
    entry.EnsureScaledImage(2, 16, 8);
    EXPECT_EQ(entry.scaledPixmap.size(), QSize(32, 16));
}
