/*
 * Writes a test spline to a temporary folder, reads it back and compares the two, then feeds
 * shortened, lengthened and altered bytes to the reader. The file routines take wide paths, while
 * the damage tests load a good file once and work on copies of its bytes in memory through
 * ReadCurveFromBytes. Unusable input has to end in false or null, and a curve that is returned
 * belongs to the caller.
 */
#include "KernelTestCurves.h"

#include "kernel/CurveFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{
std::wstring CurvePathIn(const QTemporaryDir& dir, const QString& name)
{
    return QDir(dir.path()).filePath(name).toStdWString();
}

std::vector<std::uint8_t> ReadCurveBytes(const std::wstring& path)
{
    // Binary mode keeps line-end translation from changing the bytes. A file that cannot be opened
    // gives an empty vector, which the size check in the test catches.
    std::ifstream file(QString::fromStdWString(path).toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

IwPoint3d PointAt(const IwCurve& curve, double t)
{
    IwPoint3d point;
    curve.EvaluatePoint(t, point);
    return point;
}
} // namespace

TEST(CurveFiles, ARoundTripUnderAUtf8NameGivesTheSameCurve)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The three special characters take two, three and four bytes in UTF-8, and the last needs a
    // surrogate pair where wchar_t has 16 bits.
    const std::wstring path = CurvePathIn(dir, QString::fromUtf8("curve \u00e9\u4e2d\U0001F600.iwb"));
    auto spline = TestSpline();
    ASSERT_TRUE(WriteCurveToFile(spline.get(), path));
    std::unique_ptr<IwCurve> back(ReadCurveFromFile(path));
    ASSERT_NE(back, nullptr);
    // The interval ends are compared exactly, while the points below are allowed 1e-12 for
    // evaluation.
    EXPECT_EQ(back->GetNaturalInterval().min, spline->GetNaturalInterval().min);
    EXPECT_EQ(back->GetNaturalInterval().max, spline->GetNaturalInterval().max);
    for (double t : {0.0, 0.3, 0.4, 0.77, 1.0})
        EXPECT_LT(PointAt(*back, t).DistanceBetween(PointAt(*spline, t)), 1e-12) << t;
}

TEST(CurveFiles, FailuresAreReportedAndDamagedFilesGiveNull)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto spline = TestSpline();
    // The folder does not exist and the writer is expected to fail rather than create it.
    EXPECT_FALSE(WriteCurveToFile(spline.get(), CurvePathIn(dir, "missing-folder/curve.iwb")));
    EXPECT_FALSE(WriteCurveToFile(nullptr, CurvePathIn(dir, "null.iwb")));
    EXPECT_EQ(ReadCurveFromFile(CurvePathIn(dir, "absent.iwb")), nullptr);

    const std::wstring good = CurvePathIn(dir, "good.iwb");
    ASSERT_TRUE(WriteCurveToFile(spline.get(), good));
    std::vector<std::uint8_t> bytes = ReadCurveBytes(good);
    // The edits below touch index 3 and start stepping at index 4, so the file must be longer than
    // that.
    ASSERT_GT(bytes.size(), 8u);
    // The lengths cover nothing at all, part of the leading four-byte count, the count alone, half
    // the data and one byte too few.
    for (std::size_t keep :
         {std::size_t(0), std::size_t(3), std::size_t(4), bytes.size() / 2, bytes.size() - 1})
        EXPECT_EQ(ReadCurveFromBytes(bytes.data(), keep), nullptr) << "truncated to " << keep;
    std::vector<std::uint8_t> longer = bytes;
    // One surplus byte is enough for refusal, so the length has to match exactly and not merely
    // suffice.
    longer.push_back(0);
    EXPECT_EQ(ReadCurveFromBytes(longer.data(), longer.size()), nullptr);
    // A byte count far beyond what follows is refused without reading past the end.
    std::vector<std::uint8_t> overstated = bytes;
    // This is the count's top byte, so the count becomes at least 0x7f000000, over two billion.
    overstated[3] = 0x7f;
    EXPECT_EQ(ReadCurveFromBytes(overstated.data(), overstated.size()), nullptr);
    for (std::size_t at = 4; at < bytes.size(); at += 7)
    {
        std::vector<std::uint8_t> corrupt = bytes;
        // The exclusive or with a nonzero value is certain to change the byte. The change may hit
        // a mere coordinate, so a curve can still come back; it then just has to be non-empty.
        corrupt[at] ^= 0x5a;
        std::unique_ptr<IwCurve> read(ReadCurveFromBytes(corrupt.data(), corrupt.size()));
        if (read)
        {
            EXPECT_FALSE(read->IsEmpty()) << "byte " << at;
        }
    }
}

// Adding a period to NaN gives NaN again and range comparisons with it are false, so a stepping
// loop makes no progress. The value has to be rejected before any such loop.
TEST(CurveFiles, ATrimThatIsNotANumberIsRefusedWithoutHanging)
{
    // A 2D curve trimmed from a periodic basis at a parameter that is not a number: stepping it into the
    // period would never end.
    const std::vector<std::uint8_t> bytes = {
        0x8e, 0x00, 0x00, 0x00, 0x51, 0x4b, 0x52, 0x4e, 0x02, 0x00, 0x02, 0x01, 0x02, 0x00, 0x00, 0x88, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x18, 0x2d, 0x44, 0x54, 0xfb, 0x21, 0x19, 0x40, 0x69, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x08, 0xf6, 0xa6, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x60,
        0x00, 0xff, 0xff, 0x01, 0x00, 0x00, 0x02, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x31, 0x36, 0x53,
        0x74, 0x61, 0x6e, 0x64, 0x61, 0x72, 0x64, 0x5f, 0x46, 0x61, 0x69, 0x6c, 0x75, 0x72, 0x65, 0x09, 0x09,
        0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x11, 0x09, 0x09, 0x25, 0x09, 0x09, 0x09, 0x09, 0x27,
        0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x0b, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
        0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
        0x09, 0x09, 0x09, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26,
    };
    EXPECT_EQ(ReadCurveFromBytes(bytes.data(), bytes.size()), nullptr);
}
