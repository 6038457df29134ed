#include "DocumentFilesFixture.h"

#include "database/ClipboardLinks.h"
#include "database/DocumentClipboard.h"
#include "database/ImportPlacement.h"
#include "database/Styles.h"
#include "objects/BRep.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "runtime/BoundingBox.h"
#include "runtime/ClipboardFormats.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace
{
// The clipboard needs the GUI application, which must come before the document's core application.
struct GuiApplicationFirst
{
    GuiApplicationFirst()
    {
        static int argc = 1;
        static char name[] = "test_database";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QGuiApplication(argc, argv);
    }
};

SetClipboardInfo Item(ClipboardFormat_t format, const QByteArray& bytes)
{
    SetClipboardInfo item;
    item.format = format;
    item.data = std::make_unique<QByteArray>(bytes);
    return item;
}

class DocumentClipboardTest : public GuiApplicationFirst, public DocumentFilesTest
{
protected:
    DocumentClipboardTest()
        : m_SavedClipLinks(GetClipboardLinks()), m_SavedPlacement(GetImportPlacementServices())
    {
        ClipboardLinks& links = GetClipboardLinks();
        links.writeClip = [this](const ClipWriteRequest& request, QByteArray& out)
        {
            m_Written = request;
            // The copy's own objects (face copies, edit points) live only while the stream is written.
            m_WrittenObjects.assign(request.objects.begin(), request.objects.end());
            out = "clip";
            return m_StreamWorks;
        };
        links.readClip = [this](const uint8_t* data, size_t length, bool, ClipContents& out)
        {
            if (QByteArray(reinterpret_cast<const char*>(data), int(length)) != "clip")
                return false;
            out.objects = m_ClipObjects;
            return true;
        };
        GetFileExchangeLinks().loadRhinoMemory = [this](const uint8_t* data, size_t length,
                                                        LoadMethod_Type method, ObjectRefList*,
                                                        BaseParamPlane<double>*)
        {
            m_Loaded = QByteArray(reinterpret_cast<const char*>(data), int(length));
            EXPECT_EQ(method, LoadMethod_Import);
            return true;
        };
        GetFileExchangeLinks().loadDrawingFile =
            [this](const std::wstring& path, GeometryFile_Type type, LoadMethod_Type, ObjectRefList*)
        {
            m_Loaded = QByteArray::fromStdString(ReadFile(path));
            m_LoadedType = type;
            return true;
        };
    }
    ~DocumentClipboardTest() override
    {
        GetClipboardLinks() = m_SavedClipLinks;
        GetImportPlacementServices() = m_SavedPlacement;
        ShutdownClipboard();
        // A core application also answers QGuiApplication::instance(), but has no clipboard.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            GetPasteboard()->clear();
    }
    void SetUp() override
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs its own process (a core application came first)";
    }

    ClipboardLinks m_SavedClipLinks;
    ImportPlacementServices m_SavedPlacement;
    bool m_StreamWorks = true;
    ClipWriteRequest m_Written;
    std::vector<CRefPtr<GeomObjectBase>> m_WrittenObjects;
    ObjectRefList m_ClipObjects;
    QByteArray m_Loaded;
    GeometryFile_Type m_LoadedType = GeometryFile_None;
};

TEST_F(DocumentClipboardTest, CopyingOneFaceWritesAOneFaceBRepAndTheSolidsStyle)
{
    CRefPtr<BRep> box(CreateBox(BaseParamPlane<double>(), 1, 2, 3));
    ASSERT_TRUE(box);
    box->SetStyleIndex(3, false);
    GeomObjectBase* face = box->GetFirstSubObject();
    while (face && face->GetType() != GeomObject_Face)
        face = box->GetNextSubObject(face);
    ASSERT_TRUE(face);
    face->SetStyleIndex(5, false);
    const BasePoint3D<double> base{7, 8, 9};
    ASSERT_TRUE(CopyToClipboard({face}, &base));

    ASSERT_EQ(m_WrittenObjects.size(), 1u);
    GeomObjectBase* copy = m_WrittenObjects[0];
    EXPECT_EQ(copy->GetType(), GeomObject_BRep);
    int faces = 0;
    for (GeomObjectBase* sub = copy->GetFirstSubObject(); sub; sub = copy->GetNextSubObject(sub))
        faces += sub->GetType() == GeomObject_Face;
    EXPECT_EQ(faces, 1);
    EXPECT_EQ(m_Written.usedStyles, (std::vector<uint32_t>{3, 5}));
    EXPECT_EQ(m_Written.styleRemap.at(5), 1u);
    EXPECT_EQ(m_Written.constructionPlane.origin.x, 7);

    std::vector<bool> available;
    InitClipboardFormatAvailability(available);
    EXPECT_TRUE(available[ClipboardFormat_QorGeometry]);
    EXPECT_TRUE(available[ClipboardFormat_3DM]);
}

TEST_F(DocumentClipboardTest, StreamErrorLeavesTheClipboardAlone)
{
    GetPasteboard()->setText("keep me");
    m_StreamWorks = false;
    CRefPtr<GeomObjectBase> point(CreatePointObject({1, 2, 3}));
    EXPECT_FALSE(CopyToClipboard({point}, nullptr));
    EXPECT_EQ(GetPasteboard()->text(), "keep me");
}

// The 3DM type is only promised by a copy; another program that asks for it gets the archive of the
// copied objects, which the document renders from its own clip (installed when the library loads).
TEST_F(DocumentClipboardTest, APromisedArchiveIsRenderedForAReader)
{
    CRefPtr<GeomObjectBase> point(CreatePointObject({1, 2, 3}));
    m_ClipObjects.push_back(point);
    size_t archived = 0;
    GetFileExchangeLinks().saveRhinoClipboardData = [&](const ObjectRefList& objects, int, QByteArray& out)
    {
        archived = objects.size();
        out = "archive";
        return true;
    };
    ASSERT_TRUE(CopyToClipboard({point}, nullptr));
    QByteArray block;
    ASSERT_TRUE(BeginGetClipboardData(ClipboardFormat_3DM, block));
    EXPECT_EQ(block, "archive");
    EXPECT_EQ(archived, 1u);
}

TEST_F(DocumentClipboardTest, SelectedEditPointsCopyAsPointObjects)
{
    CRefPtr<TestPointsObject> curve = new TestPointsObject(3);
    curve->SetStyleIndex(4, false);
    curve->SetFlagBits(ObjectFlags::ShowPoints, true);
    curve->Points()[0].point = {1, 0, 0};
    curve->Points()[0].flags = EditPoint::Selected;
    curve->Points()[2].point = {3, 0, 0};
    curve->Points()[2].flags = EditPoint::Selected;
    ASSERT_TRUE(CopyToClipboardCommand({curve}, nullptr));
    ASSERT_EQ(m_WrittenObjects.size(), 2u);
    for (const CRefPtr<GeomObjectBase>& object : m_WrittenObjects)
    {
        EXPECT_EQ(object->GetType(), GeomObject_PointObject);
        EXPECT_EQ(object->GetStyleIndex(), 4u);
    }
    EXPECT_EQ(static_cast<PointObject*>(m_WrittenObjects[1].Get())->GetPoint().x, 3);

    curve->Points()[0].flags = curve->Points()[2].flags = 0;
    EXPECT_FALSE(CopyToClipboardCommand({curve}, nullptr));
}

TEST_F(DocumentClipboardTest, PasteSelectsInStoredSelectionOrder)
{
    for (uint32_t order : {3u, 1u, 2u})
    {
        CRefPtr<GeomObjectBase> point(CreatePointObject({double(order), 0, 0}));
        SelectionInfo info;
        info.selected = true;
        info.selectionOrder = order;
        point->CopySelectionInfoFrom(info);
        m_ClipObjects.push_back(point);
    }
    CRefPtr<GeomObjectBase> point(CreatePointObject({1, 2, 3}));
    ASSERT_TRUE(CopyToClipboard({point}, nullptr));
    ASSERT_TRUE(PasteFromClipboard(false));

    std::vector<double> xs;
    std::vector<uint32_t> orders;
    for (const auto& object : m_Database->GetObjects())
    {
        xs.push_back(static_cast<const PointObject*>(object.Get())->GetPoint().x);
        orders.push_back(object->GetSelectionOrder());
        EXPECT_TRUE(object->IsSelected());
    }
    EXPECT_EQ(xs, (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(orders[0] < orders[1] && orders[1] < orders[2]);
}

TEST_F(DocumentClipboardTest, PasteTakesThe3dmTypeAndThenIllustratorFirst)
{
    std::vector<SetClipboardInfo> items;
    items.push_back(Item(ClipboardFormat_3DM, "archive"));
    ASSERT_TRUE(SetClipboard(items, {}));
    PasteFromClipboard(false);
    EXPECT_EQ(m_Loaded, "archive");

    items.clear();
    items.push_back(Item(ClipboardFormat_PDF, "pdf data"));
    items.push_back(Item(ClipboardFormat_Illustrator, "ai data"));
    ASSERT_TRUE(SetClipboard(items, {}));
    PasteFromClipboard(false);
    EXPECT_EQ(m_Loaded, "ai data");
    EXPECT_EQ(m_LoadedType, GeometryFile_AI);
}

TEST_F(DocumentClipboardTest, DrawingCopyGoesThroughAPrivateTemporaryFile)
{
    std::wstring written;
    GetFileExchangeLinks().saveDrawingFile = [&](const std::wstring& path, GeometryFile_Type type,
                                                 SaveMethod_Type method, const std::wstring& options)
    {
        written = path;
        EXPECT_EQ(type, GeometryFile_PDF);
        EXPECT_EQ(method, SaveMethod_Selected);
        EXPECT_EQ(options, L"scale=2");
        WriteFile(path, "%PDF");
        return true;
    };
    ASSERT_TRUE(CopyToClipboardIllustrator(IllustratorFormat_PDF, L"scale=2"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdWString(written)));
    EXPECT_NE(QFileInfo(QString::fromStdWString(written)).absolutePath(), QDir::tempPath());
    QByteArray data;
    ASSERT_TRUE(BeginGetClipboardData(ClipboardFormat_PDF, data));
    EXPECT_EQ(data, "%PDF");
}

// The installed object stream: what a copy writes, a paste into an emptied document reads back.
TEST_F(DocumentClipboardTest, CopiedObjectsComeBackWithTheirNamesAndStyle)
{
    GetClipboardLinks() = m_SavedClipLinks;
    CRefPtr<ObjectStyle> wood;
    CreateObjectStyle(0x8B4513, L"Wood", wood);
    std::vector<CRefPtr<ObjectStyle>>& styles = GetObjectStyleManager().GetStyles();
    styles.push_back(wood);
    const uint32_t woodIndex = uint32_t(styles.size() - 1);
    {
        CRefPtr<BRep> box(CreateBox(BaseParamPlane<double>(), 1, 2, 3));
        ASSERT_TRUE(box);
        box->SetName(L"crate");
        box->SetStyleIndex(woodIndex, true);
        CRefPtr<GeomObjectBase> point(CreatePointObject({4, 5, 6}));
        point->SetName(L"marker");
        point->SetStyleIndex(woodIndex, false);
        m_Database->AddObject(box);
        m_Database->AddObject(point);
        ASSERT_TRUE(CopyToClipboard({box, point}, nullptr));
        m_Database->RemoveObject(box);
        m_Database->RemoveObject(point);
    }
    SetDefaultStyles(true);
    ASSERT_EQ(styles.size(), 7u);

    ASSERT_TRUE(PasteFromClipboard(false));
    ASSERT_EQ(m_Database->GetObjectCount(), 2u);
    for (const auto& object : m_Database->GetObjects())
    {
        ASSERT_LT(object->GetStyleIndex(), styles.size());
        const ObjectStyle* style = styles[object->GetStyleIndex()].Get();
        EXPECT_EQ(style->GetName(), L"Wood");
        EXPECT_EQ(style->GetColor(), 0x8B4513u);
        EXPECT_TRUE(object->IsSelected());
        if (object->GetType() == GeomObject_PointObject)
        {
            EXPECT_EQ(object->GetName(), L"marker");
            EXPECT_EQ(static_cast<const PointObject*>(object.Get())->GetPoint().z, 6);
            continue;
        }
        ASSERT_EQ(object->GetType(), GeomObject_BRep);
        EXPECT_EQ(object->GetName(), L"crate");
        BoundingBox bounds;
        ASSERT_TRUE(object->GetBoundingBox(bounds));
        EXPECT_NEAR(bounds.max.x - bounds.min.x, 1, 1e-9);
        EXPECT_NEAR(bounds.max.y - bounds.min.y, 2, 1e-9);
        EXPECT_NEAR(bounds.max.z - bounds.min.z, 3, 1e-9);
    }
}

TEST_F(DocumentClipboardTest, DamagedOwnClipPastesNothing)
{
    GetClipboardLinks() = m_SavedClipLinks;
    CRefPtr<GeomObjectBase> point(CreatePointObject({1, 2, 3}));
    QByteArray clip;
    ClipWriteRequest request;
    request.objects.push_back(point);
    ASSERT_TRUE(m_SavedClipLinks.writeClip(request, clip));
    for (const QByteArray& damaged :
         {clip.left(clip.size() / 2), clip.left(8), QByteArray(clip).replace(20, 4, "\xff\xff\xff\xff")})
    {
        std::vector<SetClipboardInfo> items;
        items.push_back(Item(ClipboardFormat_QorGeometry, damaged));
        ASSERT_TRUE(SetClipboard(items, {}));
        EXPECT_FALSE(PasteFromClipboard(false));
        EXPECT_EQ(m_Database->GetObjectCount(), 0u);
    }
}

TEST(ClipboardArchiveTest, StatedLengthIsCutToTheDataReceived)
{
    const uint8_t data[10] = {0xE8, 0x03, 0, 0, 1, 2, 3, 4, 5, 6}; // states 1000 bytes
    const struct
    {
        ClipboardFormat_t format;
        size_t length;
        size_t offset;
        size_t archiveLength;
    } cases[] = {
        {ClipboardFormat_3DMFlavor1, 10, 4, 6},
        {ClipboardFormat_3DMFlavor2, 4, 0, 4},
        {ClipboardFormat_3DM, 10, 0, 10},
    };
    for (const auto& c : cases)
    {
        const uint8_t* archive = nullptr;
        size_t length = 0;
        Get3DMArchiveFromClipboardData(c.format, data, c.length, archive, length);
        EXPECT_EQ(archive, data + c.offset);
        EXPECT_EQ(length, c.archiveLength);
    }
    const uint8_t small[6] = {1, 0, 0, 0, 9, 9};
    const uint8_t* archive = nullptr;
    size_t length = 0;
    Get3DMArchiveFromClipboardData(ClipboardFormat_3DMFlavor2, small, 6, archive, length);
    EXPECT_EQ(length, 1u);
}

TEST_F(DocumentClipboardTest, DoneBeforeAnyPickRemovesTheObjectsAndTheirStyles)
{
    size_t keptStyles = 99;
    int unticks = 0;
    ImportPlacementServices& placement = GetImportPlacementServices();
    placement.truncateStyles = [&](size_t count) { keptStyles = count; };
    placement.untickCommandRepeat = [&] { ++unticks; };
    placement.placeObjects = [](const std::vector<GeomObjectBase*>& objects, const BaseParamPlane<double>&)
    {
        EXPECT_EQ(objects.size(), 2u);
        return PlacementOutcome::DoneBeforePick;
    };
    AddObjects(2);
    ObjectRefList objects(m_Database->GetObjects().begin(), m_Database->GetObjects().end());
    EXPECT_FALSE(OrientImportedObjects(4, objects, BaseParamPlane<double>()));
    EXPECT_EQ(m_Database->GetObjectCount(), 0u);
    EXPECT_EQ(keptStyles, 4u);
    EXPECT_EQ(unticks, 1);

    // A placement keeps the styles; the originals still go, the placed copies stand for them.
    keptStyles = 99;
    placement.placeObjects = [](const std::vector<GeomObjectBase*>&, const BaseParamPlane<double>&)
    { return PlacementOutcome::Placed; };
    AddObjects(1);
    ObjectRefList more(m_Database->GetObjects().begin(), m_Database->GetObjects().end());
    EXPECT_TRUE(OrientImportedObjects(4, more, BaseParamPlane<double>()));
    EXPECT_EQ(keptStyles, 99u);
    EXPECT_EQ(m_Database->GetObjectCount(), 0u);
}
} // namespace
