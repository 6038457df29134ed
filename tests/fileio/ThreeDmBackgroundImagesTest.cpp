// The document's background images in 3DM files: saved and opened again whole, embedded pixels included;
// tables written by hand with unknown, partial and damaged records; what another reader makes of the file.

#include "../objectmodel/ScriptDocumentTest.h"
#include "ThreeDmLoadFixture.h"

#include "fileio/ONBackgroundImages.h"
#include "fileio/ONFileWriter.h"
#include "objectmodel/ObjectModel.h"
#include "objectmodel/ViewObjectModel.h"
#include "objects/PointObject.h"
#include "render/FrameSettings.h"
#include "views/BackgroundImage.h"

#include "tests/platform/opennurbs/IndependentReader.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
class ThreeDmBackgroundImagesTest : public ThreeDmLoadTest
{
protected:
    ThreeDmBackgroundImagesTest() { Reset(); }
    ~ThreeDmBackgroundImagesTest() override { Reset(); }

    static void Reset()
    {
        ClearAllBackgroundImages();
        FrameSettings& settings = GetFrameSettings();
        settings.backgroundImageDrawOrder = BackgroundImageDrawOrder_Below;
        settings.backgroundImageShowIn = BackgroundImageShowIn_AllViews;
        settings.backgroundImageTransparency = 0;
    }

    static std::vector<BackgroundImage*> Images()
    {
        std::vector<BackgroundImage*> images;
        for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
            images.push_back(image.Get());
        return images;
    }

    std::wstring Save(const std::string& name)
    {
        const std::wstring path = Path(name);
        FILE* file = std::fopen(QFile::encodeName(QString::fromStdWString(path)).constData(), "wb");
        EXPECT_TRUE(file);
        if (!file)
            return path;
        EXPECT_TRUE(WriteRhinoFile(file, SaveMethod_All, 5));
        EXPECT_TRUE(CloseWrittenStream(file));
        return path;
    }

    // A file of one point whose only user table is the given background-image content.
    std::wstring WriteTable(const std::vector<unsigned char>& content, const std::string& name)
    {
        ONX_Model model;
        AddLayer(model, L"Default", ON_Color(0, 0, 0));
        AddObject(model, new ON_Point(ON_3dPoint(1, 2, 3)));
        ONX_Model_UserData table;
        table.m_uuid = GUID_BackgroundImageTable;
        table.m_usertable_3dm_version = 50;
        table.m_usertable_opennurbs_version = ON::Version();
        table.m_goo = content;
        model.m_userdata_table.push_back(table);
        return Write(model, name);
    }
};

// The table's content, the way the archive writes its numbers.
struct Content
{
    std::vector<unsigned char> bytes;

    template <class T> Content& Put(T value)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        return *this;
    }
    Content& Record(int32_t id, const Content& body)
    {
        return Put(id).Put(int32_t(body.bytes.size())).Append(body);
    }
    Content& Append(const Content& other)
    {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
};

// The name, the frame at origin (x0, 0, 0) with the world axes, width, height, hidden; then `extra` bytes a
// later writer might append.
Content ImageRecordBody(const std::u16string& name, double x0, double width, double height, size_t extra = 0)
{
    Content body;
    body.Put(int32_t(name.size()));
    for (char16_t c : name)
        body.Put(uint16_t(c));
    for (double v : {x0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0})
        body.Put(v);
    body.Put(width).Put(height).Put(uint8_t(1));
    for (size_t i = 0; i < extra; ++i)
        body.Put(uint8_t(0xEE));
    return body;
}

TEST(BackgroundImageFileNames, AbsolutePathsAreStoredOnTheDriveZ)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* stored;
    };
    for (const Case& c :
         {Case{L"/data/img.png", L"z:\\data\\img.png"}, Case{L"c:\\pics\\a.png", L"c:\\pics\\a.png"},
          Case{L"img.png", L"img.png"}, Case{L"", L""}})
    {
        EXPECT_EQ(ToStoredImageFileName(c.name), c.stored);
        EXPECT_EQ(FromStoredImageFileName(c.stored), c.name);
    }
    // Read, any drive-z name loses the drive; too short a name, or one without the backslash, is kept.
    EXPECT_EQ(FromStoredImageFileName(L"Z:\\x\\y.jpg"), L"/x/y.jpg");
    EXPECT_EQ(FromStoredImageFileName(L"z:\\"), L"/");
    EXPECT_EQ(FromStoredImageFileName(L"z:"), L"z:");
    EXPECT_EQ(FromStoredImageFileName(L"z:y.png"), L"z:y.png");
}

TEST_F(ThreeDmBackgroundImagesTest, SavedImagesOpenAgainInOrderWithTheirPixelsAndOptions)
{
    // A picture on disk, referred to by name, and one embedded in the file.
    QImage picture(5, 3, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    picture.setPixelColor(4, 2, QColor(250, 0, 0, 128));
    const std::wstring onDisk = Path("picture.png");
    ASSERT_TRUE(picture.save(QString::fromStdWString(onDisk)));

    CRefPtr<BackgroundImage> named, embedded;
    CreateBackgroundImage(onDisk, std::wstring(), named);
    ASSERT_TRUE(named && !named->image.isNull());
    named->frame = BaseParamPlane<double>({1, 2, 3}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    named->width = 50;
    named->height = 30;
    named->hidden = true;
    CreateBackgroundImage(L"/no/such/scan.png", std::wstring(), embedded);
    ASSERT_TRUE(embedded);
    embedded->image = picture.convertToFormat(QImage::Format_ARGB32);
    embedded->embedded = true;
    embedded->frame.origin = {-7.25, 0.5, 1e-9};
    embedded->width = 0.125;
    embedded->height = 1e6;
    AddBackgroundImage(named.Get());
    AddBackgroundImage(embedded.Get());
    FrameSettings& settings = GetFrameSettings();
    settings.backgroundImageDrawOrder = BackgroundImageDrawOrder_Above;
    settings.backgroundImageShowIn = BackgroundImageShowIn_OrthoOnly;
    settings.backgroundImageTransparency = 40;
    m_Database->AddObject(CreatePointObject({1, 1, 1}));

    const std::wstring path = Save("images.3dm");
    // The second image's file does not exist: only its embedded pixels can bring it back.
    Reset();
    m_Database->DestroyAllGeometry();
    ASSERT_TRUE(Open(path));

    const std::vector<BackgroundImage*> images = Images();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->fileName, onDisk);
    EXPECT_FALSE(images[0]->embedded);
    EXPECT_EQ(images[0]->image.convertToFormat(QImage::Format_ARGB32),
              picture.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(images[0]->frame.origin, BasePoint3D<double>(1, 2, 3));
    EXPECT_EQ(images[0]->frame.xaxis, BasePoint3D<double>(0, 1, 0));
    EXPECT_EQ(images[0]->frame.zaxis, BasePoint3D<double>(1, 0, 0));
    EXPECT_EQ(images[0]->width, 50);
    EXPECT_TRUE(images[0]->hidden);

    EXPECT_EQ(images[1]->fileName, L"/no/such/scan.png");
    EXPECT_TRUE(images[1]->embedded);
    EXPECT_EQ(images[1]->image.convertToFormat(QImage::Format_ARGB32),
              picture.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(images[1]->frame.origin, BasePoint3D<double>(-7.25, 0.5, 1e-9));
    EXPECT_EQ(images[1]->width, 0.125);
    EXPECT_EQ(images[1]->height, 1e6);
    EXPECT_FALSE(images[1]->hidden);

    EXPECT_EQ(settings.backgroundImageDrawOrder, BackgroundImageDrawOrder_Above);
    EXPECT_EQ(settings.backgroundImageShowIn, BackgroundImageShowIn_OrthoOnly);
    EXPECT_EQ(settings.backgroundImageTransparency, 40);
    EXPECT_EQ(m_Database->GetObjects().size(), 1u);

    // An import leaves the document's images alone.
    ASSERT_TRUE(LoadRhinoFile(path, LoadMethod_Import, nullptr, nullptr, nullptr));
    EXPECT_EQ(Images().size(), 2u);
}

TEST_F(ThreeDmBackgroundImagesTest, WithoutImagesTheFileHasNoTable)
{
    m_Database->AddObject(CreatePointObject({1, 1, 1}));
    QFile file(QString::fromStdWString(Save("plain.3dm")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QByteArray id(16, '\0');
    std::memcpy(id.data(), &GUID_BackgroundImageTable.Data1, 4);
    std::memcpy(id.data() + 4, &GUID_BackgroundImageTable.Data2, 2);
    std::memcpy(id.data() + 6, &GUID_BackgroundImageTable.Data3, 2);
    std::memcpy(id.data() + 8, GUID_BackgroundImageTable.Data4, 8);
    EXPECT_FALSE(bytes.contains(id));
    EXPECT_TRUE(bytes.size() > 0);
}

// Records the reader does not know are passed over by their length, so are fields a later writer appends;
// an image without its name record, or with a placement that is not finite, is left out; options the view
// has no name for leave the view's own.
TEST_F(ThreeDmBackgroundImagesTest, UnknownAndPartialRecordsAreSkipped)
{
    const Content unknown = Content().Put(uint32_t(0xDEADBEEF)).Put(uint8_t(7));
    Content content;
    content.Put(int32_t(2))
        .Record(9, unknown)
        .Record(1, Content().Put(uint8_t(1)).Put(uint8_t(1)).Put(uint8_t(100)));
    content.Put(int32_t(4));
    // Kept: an unknown record first, then its name record with four bytes of a later version.
    content.Put(int32_t(2)).Record(5, unknown).Record(1, ImageRecordBody(u"/gone/a.png", 3, 20, 10, 4));
    // Dropped: pixels only.
    content.Put(int32_t(1))
        .Record(2, Content().Put(int32_t(3)).Put(uint8_t(1)).Put(uint8_t(2)).Put(uint8_t(3)));
    // Dropped: a width that is not finite.
    content.Put(int32_t(1)).Record(1, ImageRecordBody(u"b.png", 0, std::nan(""), 1));
    // Kept: pixels that do not decode give way to the name, which is relative.
    content.Put(int32_t(2))
        .Record(1, ImageRecordBody(u"c.png", 8, 1, 2))
        .Record(2, Content().Put(int32_t(2)).Put(uint8_t(0x89)).Put(uint8_t(0x50)));

    ASSERT_TRUE(Open(WriteTable(content.bytes, "hand.3dm")));
    const std::vector<BackgroundImage*> images = Images();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->fileName, L"/gone/a.png");
    EXPECT_EQ(images[0]->frame.origin, BasePoint3D<double>(3, 0, 0));
    EXPECT_EQ(images[0]->width, 20);
    EXPECT_TRUE(images[0]->hidden);
    EXPECT_TRUE(images[0]->image.isNull()) << "a missing file still gives the image, without pixels";
    EXPECT_EQ(images[1]->fileName, L"c.png");
    EXPECT_FALSE(images[1]->embedded);
    EXPECT_EQ(images[1]->frame.origin, BasePoint3D<double>(8, 0, 0));
    const FrameSettings& settings = GetFrameSettings();
    EXPECT_EQ(settings.backgroundImageDrawOrder, BackgroundImageDrawOrder_With);
    EXPECT_EQ(settings.backgroundImageShowIn, BackgroundImageShowIn_OrthoOnly);
    EXPECT_EQ(settings.backgroundImageTransparency, 100);
    EXPECT_EQ(m_Database->GetObjects().size(), 1u) << "the file's objects load whatever the table holds";

    // Out of the view's range, the options are not taken.
    Reset();
    Content outOfRange;
    outOfRange.Put(int32_t(1))
        .Record(1, Content().Put(uint8_t(3)).Put(uint8_t(0)).Put(uint8_t(101)))
        .Put(int32_t(0));
    ASSERT_TRUE(Open(WriteTable(outOfRange.bytes, "range.3dm")));
    EXPECT_EQ(settings.backgroundImageDrawOrder, BackgroundImageDrawOrder_Below);
    EXPECT_EQ(settings.backgroundImageTransparency, 0);
}

// Counts and lengths beyond the table end its reading there: the images read before stay, and the rest of
// the file loads.
TEST_F(ThreeDmBackgroundImagesTest, DamagedTablesKeepWhatCameBefore)
{
    const Content good = Content().Put(int32_t(1)).Record(1, ImageRecordBody(u"a.png", 1, 2, 3));
    struct Case
    {
        const char* what;
        Content content;
        size_t images;
    };
    const std::vector<Case> cases = {
        {"a billion images", Content().Put(int32_t(0)).Put(int32_t(1000000000)).Append(good), 0},
        {"a negative image count", Content().Put(int32_t(0)).Put(int32_t(-1)).Append(good), 0},
        {"a record longer than the table",
         Content()
             .Put(int32_t(0))
             .Put(int32_t(2))
             .Append(good)
             .Put(int32_t(1))
             .Put(int32_t(1))
             .Put(int32_t(4000)),
         1},
        {"a name longer than its record",
         Content()
             .Put(int32_t(0))
             .Put(int32_t(1))
             .Put(int32_t(1))
             .Put(int32_t(1))
             .Put(int32_t(120))
             .Put(int32_t(60000)),
         0},
        {"pixels longer than their record",
         Content()
             .Put(int32_t(0))
             .Put(int32_t(2))
             .Append(good)
             .Put(int32_t(2))
             .Record(1, ImageRecordBody(u"b.png", 0, 1, 1))
             .Record(2, Content().Put(int32_t(1 << 30))),
         1},
        {"a global record without its bytes", Content().Put(int32_t(1)).Put(int32_t(1)).Put(int32_t(1)), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        m_Database->DestroyAllGeometry();
        ASSERT_TRUE(Open(WriteTable(c.content.bytes, "damaged.3dm")));
        EXPECT_EQ(Images().size(), c.images);
        EXPECT_EQ(m_Database->GetObjects().size(), 1u);
    }
}

// The independent reader knows nothing of the table and still reads the file and its objects.
TEST_F(ThreeDmBackgroundImagesTest, TheIndependentReaderStillReadsTheFile)
{
    if (IndependentReader::ModuleDir().empty())
        GTEST_SKIP() << IndependentReader::Why();
    CRefPtr<BackgroundImage> image;
    CreateBackgroundImage(L"/no/such/scan.png", std::wstring(), image);
    QImage pixels(4, 4, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    image->image = pixels;
    image->embedded = true;
    image->width = image->height = 4;
    AddBackgroundImage(image.Get());
    m_Database->AddObject(CreatePointObject({1, 2, 3}));
    const std::string path = QString::fromStdWString(Save("withimages.3dm")).toStdString();
    const IndependentReading reading = IndependentReader::Read({path}).at(path);
    ASSERT_TRUE(reading.readable);
    EXPECT_EQ(std::count_if(reading.lines.begin(), reading.lines.end(),
                            [](const std::string& line) { return line.rfind("OBJECT Point", 0) == 0; }),
              1);
}

// Opened the way a user opens a file, the file's options reach the view's script properties, whose
// listeners (the pages bound to them) are told, and the images the view's list.
using OpenedBackgroundImagesTest = ScriptDocumentTest;

TEST_F(OpenedBackgroundImagesTest, TheViewShowsTheFilesOptionsAndImages)
{
    CRefPtr<BackgroundImage> image;
    CreateBackgroundImage(L"/no/such/plan.png", std::wstring(), image);
    image->width = 8;
    image->height = 6;
    AddBackgroundImage(image.Get());
    FrameSettings& settings = GetFrameSettings();
    settings.backgroundImageDrawOrder = BackgroundImageDrawOrder_With;
    settings.backgroundImageShowIn = BackgroundImageShowIn_OrthoOnly;
    settings.backgroundImageTransparency = 25;
    const std::wstring path = m_Dir.filePath("plan.3dm").toStdWString();
    FILE* file = std::fopen(QFile::encodeName(QString::fromStdWString(path)).constData(), "wb");
    ASSERT_TRUE(file);
    ASSERT_TRUE(WriteRhinoFile(file, SaveMethod_All, 5));
    ASSERT_TRUE(CloseWrittenStream(file));
    ClearAllBackgroundImages();
    settings.backgroundImageDrawOrder = BackgroundImageDrawOrder_Below;
    settings.backgroundImageShowIn = BackgroundImageShowIn_AllViews;
    settings.backgroundImageTransparency = 0;

    PropertyNotices notices;
    GetObjectModel()->GetViewObjectModel()->GetPropertyChangeEventSource().Connect(&notices);
    EXPECT_EQ(Run(L"return qor.geometryDatabase.open('" + path + L"');"), L"true");
    GetObjectModel()->GetViewObjectModel()->GetPropertyChangeEventSource().Disconnect(&notices, true);
    EXPECT_EQ(
        Run(L"var v = qor.view, images = v.getBackgroundImages(); return [v.backgroundImageDrawOrder,"
            L" v.backgroundImageShowIn, v.backgroundImageTransparency, images.length, images[0].fileName,"
            L" images[0].width].join('|');"),
        // Scripts see paths in their own form.
        L"With objects|Ortho only|25|1|z:\\no\\such\\plan.png|8");
    for (const wchar_t* name :
         {L"backgroundImageDrawOrder", L"backgroundImageShowIn", L"backgroundImageTransparency"})
        EXPECT_NE(std::find(notices.names.begin(), notices.names.end(), name), notices.names.end()) << name;
}
} // namespace
