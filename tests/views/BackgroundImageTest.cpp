// Background images as scripts and the editor's undo see them: the script setters and what they leave
// alone, the list order through removal, undo and redo, the editor tracking, file-name resolution, and
// what unreadable pictures give.

#include "../script/RunScript.h"

#include "database/GeometryDatabase.h"
#include "database/SceneQueries.h"
#include "database/UndoStack.h"
#include "render/Images.h"
#include "runtime/BoundingBox.h"
#include "runtime/ByteVector.h"
#include "views/BackgroundImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The reflected, bit-by-bit CRC-32 that PNG chunks carry: the register starts as all ones and is
// inverted at the end. The last test uses it to give an edited PNG header a matching checksum.
uint32_t Crc32(const unsigned char* bytes, size_t length)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < length; ++i)
    {
        crc ^= bytes[i];
        // One round for each bit of the byte. 0 - (crc & 1) is all ones when the low bit is set
        // and 0 otherwise, so the polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

class BackgroundImageTest : public ::testing::Test
{
protected:
    // The document's database when there is one (other tests of the program keep theirs), else one of
    // the test's own.
    void SetUp() override
    {
        // Asked before anything is created, so that TearDown releases the database only when this
        // test made it.
        m_OwnDatabase = !GetGeometryDatabase();
        m_Database = m_OwnDatabase ? CreateDocumentGeometryDatabase() : GetGeometryDatabase();
    }
    void TearDown() override
    {
        // The tracked stack is global while m_Stack dies with the fixture, so the pointer is
        // withdrawn first. The image list is global too and is emptied while the database, whose
        // revision a clearing raises, still exists.
        ForgetBackgroundImageEditor(&m_Stack);
        ClearAllBackgroundImages();
        if (m_OwnDatabase)
            ReleaseDocumentGeometryDatabase();
    }

    // The returned pointer is plain: it stays good only while the image is in the list or some
    // CRefPtr holds it.
    BackgroundImage* Add(double width = 4, double height = 2)
    {
        auto* image = new BackgroundImage;
        image->width = width;
        image->height = height;
        AddBackgroundImage(image);
        return image;
    }
    // The script sees the image under the name "image"; the result is the value of its last
    // expression as text, such as "3".
    std::wstring Run(BackgroundImage* image, const std::wstring& script)
    {
        return RunScript(script, {{L"image", QorVariant(static_cast<QorScriptable*>(image))}});
    }
    // The images in list order as plain pointers, so that a test compares identity and position at
    // once.
    static std::vector<BackgroundImage*> Order()
    {
        std::vector<BackgroundImage*> order;
        for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
            order.push_back(image.Get());
        return order;
    }
    // Tests read this before and after a step: a higher number means that the step counted as a
    // change.
    uint64_t Revision() const { return m_Database->GetRevision(); }

    bool m_OwnDatabase = false;
    GeometryDatabase* m_Database = nullptr;
    UndoStack m_Stack;
};

TEST_F(BackgroundImageTest, SizeSettersIgnoreZeroAndKeepNegativeSizes)
{
    BackgroundImage* image = Add(4, 2);
    // 0 and 1e-13 leave the 4 in place, while -2 and 7.5 are taken as given.
    const struct
    {
        const wchar_t* script;
        double width;
    } cases[] = {{L"image.width = 0", 4}, {L"image.width = 1e-13", 4}, {L"image.width = -2", -2},
                 {L"image.width = 7.5", 7.5}};
    for (const auto& c : cases)
    {
        // Written to the field, past the script setter, so that each case starts from 4 whatever
        // the case before left.
        image->width = 4;
        Run(image, c.script);
        EXPECT_EQ(image->width, c.width) << c.script;
    }
    Run(image, L"image.height = 1e-13");
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(Run(image, L"image.height = 3; image.height"), L"3");
}

TEST_F(BackgroundImageTest, SameFileNameNeitherReloadsNorCountsAsAChange)
{
    BackgroundImage* image = Add();
    // Set on the field directly: the setter does not run, and the name and the pixels are in place
    // before the revision is read.
    image->fileName = L"/nowhere/sketch.png";
    image->image = QImage(2, 2, QImage::Format_ARGB32);
    const uint64_t before = Revision();
    Run(image, L"image.fileName = '/nowhere/sketch.png'");
    EXPECT_EQ(Revision(), before);
    EXPECT_FALSE(image->image.isNull());
    // Another name is a change; its file is missing, so the old pixels stay.
    Run(image, L"image.fileName = '/nowhere/other.png'");
    // The first script left the revision at this value, so the rise comes from the second name
    // alone.
    EXPECT_GT(Revision(), before);
    EXPECT_EQ(image->fileName, L"/nowhere/other.png");
    EXPECT_FALSE(image->image.isNull());
}

TEST_F(BackgroundImageTest, HidingOrShowingClearsTheEditorHighlights)
{
    BackgroundImage* image = Add();
    image->hidden = true;
    image->highlighted = true;
    // Two separate grips are set, so clearing just one of them would still fail the loop below.
    image->gripHighlight[2] = image->gripHighlight[4] = true;
    Run(image, L"image.hidden = false");
    EXPECT_FALSE(image->hidden);
    EXPECT_FALSE(image->highlighted);
    for (bool grip : image->gripHighlight)
        EXPECT_FALSE(grip);
    // A frame that is not a frame is ignored.
    const BaseParamPlane<double> frame = image->frame;
    // The value of the last expression also shows that the bad assignment did not stop the script.
    EXPECT_EQ(Run(image, L"image.frame = 5; image.embedded = true; image.embedded"), L"true");
    EXPECT_EQ(image->frame.origin, frame.origin);
}

TEST_F(BackgroundImageTest, ClearingAnEmptyListIsNoChange)
{
    const uint64_t before = Revision();
    ClearAllBackgroundImages();
    EXPECT_EQ(Revision(), before);
    Add();
    ClearAllBackgroundImages();
    EXPECT_GT(Revision(), before);
    EXPECT_TRUE(GetBackgroundImageManager().images.empty());
}

TEST_F(BackgroundImageTest, UndoPutsARemovedImageBackInItsPlaceAndRedoRemovesItAgain)
{
    // Must come before the removal, since units go only to the stack that is tracked at that
    // moment.
    TrackBackgroundImageEditor(&m_Stack);
    BackgroundImage *a = Add(), *b = Add(), *c = Add();
    // Scripts and undo units keep a removed image alive.
    const CRefPtr<BackgroundImage> keepB(b), keepA(a);
    // The middle image is the telling one: an undo that appended it would give a, c, b.
    b->Remove();
    EXPECT_EQ(Order(), (std::vector<BackgroundImage*>{a, c}));
    m_Stack.ExecUndo();
    EXPECT_EQ(Order(), (std::vector<BackgroundImage*>{a, b, c}));
    m_Stack.ExecRedo();
    EXPECT_EQ(Order(), (std::vector<BackgroundImage*>{a, c}));
    m_Stack.ExecUndo();
    // The same for the front of the list: the undo has to insert at position 0, before b and c.
    a->Remove();
    m_Stack.ExecUndo();
    EXPECT_EQ(Order(), (std::vector<BackgroundImage*>{a, b, c}));
}

TEST_F(BackgroundImageTest, PositionUnitsAlternateThroughUndoAndRedo)
{
    TrackBackgroundImageEditor(&m_Stack);
    BackgroundImage* image = Add(4, 2);
    const BaseParamPlane<double> before = image->frame;
    image->frame.origin = {5, 6, 0};
    image->width = 8;
    // The unit is made after the change and is handed the old frame, width and height. The new
    // values are never passed in, so the redo below can only find them if they were taken from the
    // image itself.
    CreatePositionUndoUnit(image, before, 4, 2);
    m_Stack.ExecUndo();
    EXPECT_EQ(image->frame.origin, before.origin);
    EXPECT_EQ(image->width, 4);
    m_Stack.ExecRedo();
    EXPECT_EQ(image->frame.origin, (BasePoint3D<double>{5, 6, 0}));
    EXPECT_EQ(image->width, 8);
}

TEST_F(BackgroundImageTest, OnlyTheTrackedEditorRecordsAndForgettingAnOlderOneKeepsIt)
{
    // Local to this test and gone before TearDown, so it has to be forgotten within the test.
    UndoStack older;
    TrackBackgroundImageEditor(&older);
    TrackBackgroundImageEditor(&m_Stack);
    // The older editor goes: the newer one still records.
    ForgetBackgroundImageEditor(&older);
    EXPECT_EQ(GetBackgroundImageUndoStack(), &m_Stack);
    // Makes the unit without removing the image; only the stack it lands on matters here.
    CreateRemoveUndoUnit(Add());
    EXPECT_EQ(m_Stack.GetUndoCount(), 1u);
    EXPECT_EQ(older.GetUndoCount(), 0u);
    ForgetBackgroundImageEditor(&m_Stack);
    // With no editor tracked, the call records nothing and the count stays at 1.
    CreateRemoveUndoUnit(Add());
    EXPECT_EQ(m_Stack.GetUndoCount(), 1u);
}

TEST_F(BackgroundImageTest, FileNamesResolveBesideTheDocumentOnlyWhenMissing)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("here.png");
    // Opening for writing creates an empty file, and the temporary QFile closes it again. The
    // lookup needs a file that exists, not a picture.
    QFile(existing).open(QIODevice::WriteOnly);
    const std::wstring document = QDir(dir.path()).filePath("model.3dm").toStdWString();
    EXPECT_EQ(GetImageFileName(existing.toStdWString(), L"/elsewhere/model.3dm"), existing.toStdWString());
    // Only the last part of the missing path, here.png, is looked for in the document's folder.
    // The document file itself is never created, so its folder is all that counts.
    EXPECT_EQ(GetImageFileName(L"/gone/away/here.png", document), existing.toStdWString());
    // Without a document there is no folder to try, and the name comes back unchanged.
    EXPECT_EQ(GetImageFileName(L"/gone/away/here.png", L""), L"/gone/away/here.png");
}

TEST_F(BackgroundImageTest, UnreadablePicturesGiveNullOrNoImagesThatBoundsSkip)
{
    // A missing file: an image without pixels and without size, which adds nothing to the scene's bounds.
    CRefPtr<BackgroundImage> missing;
    CreateBackgroundImage(L"/no/such/picture.png", L"", missing);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->image.isNull());
    EXPECT_FALSE(missing->HasExtent());
    AddBackgroundImage(missing.Get());
    BoundingBox box;
    GetSceneServices().uniteBackgroundImageBounds(box);
    EXPECT_FALSE(box.valid);

    // A stored name that points at a file that is no picture.
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    // Closing writes out what QFile still buffers, so the load below reads the whole text.
    file.close();
    CRefPtr<BackgroundImage> notImage;
    CreateBackgroundImage(text.toStdWString(), L"", notImage);
    ASSERT_TRUE(notImage);
    EXPECT_TRUE(notImage->image.isNull());

    // Corrupt and oversized PNG bytes give no image at all.
    QImage big(2, 2, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; filling it gives the encoder known content.
    big.fill(Qt::red);
    ByteVector png;
    ASSERT_TRUE(WriteQImageToMemoryBuffer(big, png));
    std::vector<unsigned char> corrupt(png.begin(), png.end());
    corrupt.resize(corrupt.size() / 2);
    // The header announces 40000 × 40000 pixels (its checksum made to match).
    std::vector<unsigned char> huge(png.begin(), png.end());
    // A PNG starts with an 8-byte signature, then the header chunk's length at 8 and its type at
    // 12. Width is at 16 and height at 20, both with the high byte first: 00 00 9C 40 is 40000.
    for (int at : {16, 20})
    {
        huge[at] = 0;
        huge[at + 1] = 0;
        huge[at + 2] = 0x9C;
        huge[at + 3] = 0x40;
    }
    // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12. It is stored at 29, high byte first. If it were left stale, the picture could be
    // refused for the checksum and not for its size.
    const uint32_t crc = Crc32(&huge[12], 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
    for (const auto* bytes : {&corrupt, &huge})
    {
        CRefPtr<BackgroundImage> out;
        CreateBackgroundImage(bytes->data(), bytes->size(), out);
        EXPECT_FALSE(out);
    }
    CRefPtr<BackgroundImage> good;
    // The untouched bytes do load, so the two refusals above come from the changes made to the
    // copies.
    CreateBackgroundImage(png.data(), png.size(), good);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->image.size(), QSize(2, 2));
}
} // namespace
