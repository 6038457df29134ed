/*
 * Checks how blocks of bytes get onto the clipboard, how promised formats are rendered on demand,
 * and how offered type names map to formats. The fixture's renderer stands in for the geometry
 * database: it turns the copied clip "clip" into "3dm:clip" and counts its calls, so tests can
 * tell when rendering happened. CopyGeometry sets up the usual state of one real block and one
 * promise. The clipboard is shared by the tests, so TearDown clears it.
 */
#include "runtime/ClipboardFormats.h"

#include "ShellTestApp.h"

#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

#include <new>

namespace
{
class ClipboardFormatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        // The lambda captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        SetClipboardDelayedRenderer(
            [this](ClipboardFormat_t format, const QByteArray& clip, QByteArray& out)
            {
                // Counted before the success check, so a refused rendering counts too.
                ++m_Renderings;
                EXPECT_EQ(ClipboardFormat_3DM, format);
                if (!m_RenderingWorks)
                    return false;
                out = "3dm:" + clip;
                return true;
            });
    }
    void TearDown() override
    {
        SetClipboardDelayedRenderer(nullptr);
        ShutdownClipboard();
        GetPasteboard()->clear();
    }

    // Allocates a block of the exact size, fills it through the access pointer and hands its
    // ownership to the returned item. The bytes must not be empty, because a block of size zero
    // throws.
    static SetClipboardInfo Item(ClipboardFormat_t format, const QByteArray& bytes)
    {
        auto block = AllocPlatformClipboardData(size_t(bytes.size()));
        uint8_t* data = nullptr;
        size_t length = 0;
        EXPECT_TRUE(BeginAccessPlatformClipboardData(block.get(), data, length));
        std::copy(bytes.begin(), bytes.end(), data);
        return {format, std::move(block)};
    }
    // Copies the own clip and promises 3DM, as the geometry database does.
    static void CopyGeometry()
    {
        std::vector<SetClipboardInfo> items;
        items.push_back(Item(ClipboardFormat_QorGeometry, "clip"));
        ASSERT_TRUE(SetClipboard(items, {ClipboardFormat_3DM}));
        // SetClipboard took the block over and left the caller's pointer null.
        EXPECT_FALSE(items[0].data);
    }
    static std::vector<bool> Available()
    {
        std::vector<bool> available;
        InitClipboardFormatAvailability(available);
        return available;
    }

    int m_Renderings = 0;
    bool m_RenderingWorks = true;
};
} // namespace

TEST_F(ClipboardFormatsTest, CopyOffersTheClipAndRenders3DMOnlyWhenAskedFor)
{
    CopyGeometry();
    const QMimeData* content = GetPasteboard()->mimeData();
    // The real block is listed first and the promise after it.
    EXPECT_EQ((QStringList{"application/x-qor-geometry-clip", "application/x-rhino3dm"}), content->formats());
    // Indexed by format value and compared as a whole, so the length of 14 must match as well.
    std::vector<bool> expected(14, false);
    expected[ClipboardFormat_QorGeometry] = expected[ClipboardFormat_3DM] = true;
    EXPECT_EQ(expected, Available());
    // Listing the formats and asking for availability must not trigger the costly rendering.
    EXPECT_EQ(0, m_Renderings);

    QByteArray block;
    ASSERT_TRUE(BeginGetClipboardData(ClipboardFormat_QorGeometry, block));
    EXPECT_EQ("clip", block);
    EXPECT_EQ(0, m_Renderings);
    ASSERT_TRUE(BeginGetClipboardData(ClipboardFormat_3DM, block));
    EXPECT_EQ("3dm:clip", block);
    // The second read is served from the first result, so the count stays at 1.
    ASSERT_TRUE(BeginGetClipboardData(ClipboardFormat_3DM, block));
    EXPECT_EQ(1, m_Renderings);
}

TEST_F(ClipboardFormatsTest, PromiseThatCannotBeKeptGivesNoData)
{
    m_RenderingWorks = false;
    CopyGeometry();
    // Filled beforehand to show that a failed read empties the buffer.
    QByteArray block = "stale";
    EXPECT_FALSE(BeginGetClipboardData(ClipboardFormat_3DM, block));
    EXPECT_TRUE(block.isEmpty());

    // Once the database went, promises made before are not kept.
    m_RenderingWorks = true;
    // The renderer is still installed and would now succeed, but the promise is gone: the count
    // stays at the 1 of the refused call.
    ShutdownClipboard();
    EXPECT_FALSE(BeginGetClipboardData(ClipboardFormat_3DM, block));
    EXPECT_EQ(1, m_Renderings);
}

TEST_F(ClipboardFormatsTest, DrawingCopyPromisesNothing)
{
    // Leaves a 3DM promise behind, which the next copy has to withdraw.
    CopyGeometry();
    std::vector<SetClipboardInfo> items;
    items.push_back(Item(ClipboardFormat_PDF, "%PDF"));
    ASSERT_TRUE(SetClipboard(items, {}));
    EXPECT_EQ((QStringList{"application/pdf"}), GetPasteboard()->mimeData()->formats());
    // Asks for the old promise directly, past the list of offered types.
    EXPECT_TRUE(PasteboardPromiseKeeper("application/x-rhino3dm").isEmpty());
    EXPECT_EQ(0, m_Renderings);
}

TEST_F(ClipboardFormatsTest, PromisesWithoutItemsLeaveTheClipboardAlone)
{
    GetPasteboard()->setText("kept");
    std::vector<SetClipboardInfo> none;
    EXPECT_FALSE(SetClipboard(none, {ClipboardFormat_3DM}));
    EXPECT_EQ("kept", GetPasteboard()->text());
}

TEST_F(ClipboardFormatsTest, OfferedTypesAsFormats)
{
    // Case and blanks in a type name do not matter, the charset picks between the two text
    // formats, and an unknown or empty name gives None.
    const struct
    {
        const char* flavor;
        ClipboardFormat_t format;
    } cases[] = {
        {"text/plain", ClipboardFormat_UTF8Text},
        {"text/plain;charset=utf-16", ClipboardFormat_UTF16Text},
        {"Text/Plain; charset=UTF-8", ClipboardFormat_UTF8Text},
        {"image/png", ClipboardFormat_PNG},
        {"application/pdf", ClipboardFormat_PDF},
        {"application/x-qor-geometry-clip", ClipboardFormat_QorGeometry},
        {"text/html", ClipboardFormat_None},
        {"", ClipboardFormat_None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.format, GetQorClipboardFormat(c.flavor)) << c.flavor;
    // These formats have no type name of their own, which shows as an empty string.
    EXPECT_TRUE(CreateUtiFromClipboardFormat(ClipboardFormat_3DMFlavor1).isEmpty());
    EXPECT_TRUE(CreateUtiFromClipboardFormat(ClipboardFormat_IllustratorClassic).isEmpty());
}

TEST_F(ClipboardFormatsTest, EmptyBlocksCannotBeMade)
{
    EXPECT_THROW(AllocPlatformClipboardData(0), std::bad_alloc);
    uint8_t* bytes = nullptr;
    size_t length = 0;
    EXPECT_FALSE(BeginAccessPlatformClipboardData(static_cast<QByteArray*>(nullptr), bytes, length));
}
