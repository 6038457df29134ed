// IGES and STEP through the translator kit: shared models written by us read alike by OCCT's own readers
// and by ours, with names, styles (levels and colours) and hidden states coming back.

#include "ShapeMeasures.h"
#include "ThreeDmLoadFixture.h"

#include "../tessellation/OcctSolids.h"

#include "database/DocumentFileWrite.h"
#include "fileio/HWFileLoader.h"
#include "fileio/HWFileSaver.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelContext.h"
#include "objects/PointObject.h"
#include "runtime/BoundingBox.h"
#include "objects/Primitives.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/translator/HwAttributes.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <GProp_GProps.hxx>
#include <IGESCAFControl.hxx>
#include <IGESData_IGESEntity.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <IGESControl_Writer.hxx>
#include <STEPControl_Writer.hxx>

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <set>
#include <functional>
#include <iostream>
#include <sys/resource.h>

namespace
{
// What OCCT's own reader makes of a file we wrote.
TopoDS_Shape ReadWithOcct(const std::wstring& path, bool iges)
{
    // OCCT's readers take a narrow file name, so the wide path is turned into the bytes the file
    // system uses for it.
    const std::string file = QFile::encodeName(QString::fromStdWString(path)).toStdString();
    if (iges)
    {
        // A file that cannot be read gives a null shape, which callers test with IsNull. ReadFile
        // loads only the entities; TransferRoots makes shapes of them, so it has to run before
        // OneShape gathers the result.
        IGESControl_Reader reader;
        if (reader.ReadFile(file.c_str()) != IFSelect_RetDone)
            return {};
        reader.TransferRoots();
        return reader.OneShape();
    }
    STEPControl_Reader reader;
    if (reader.ReadFile(file.c_str()) != IFSelect_RetDone)
        return {};
    reader.TransferRoots();
    return reader.OneShape();
}

// Whether OCCT's own writer and reader bring the solid back with its volume and area.
bool PeerKeeps(const TopoDS_Shape& solid, const Measures& original, bool iges)
{
    // A folder of its own, so test binaries running side by side never read each other's file.
    const QTemporaryDir folder;
    // Without a folder the solid counts as one the peer loses, so the caller leaves it out of the
    // comparison instead of failing.
    if (!folder.isValid())
        return false;
    const std::string file =
        QFile::encodeName(folder.filePath(iges ? QStringLiteral("peer.igs") : QStringLiteral("peer.step")))
            .toStdString();
    TopoDS_Shape back;
    // OCCT reports trouble by throwing Standard_Failure. Caught here, it marks the solid as lost
    // by the peer and does not end the test.
    try
    {
        if (iges)
        {
            // Init registers the IGES norm and its parameters, so it comes before the writer is
            // made. Mode 1 has the writer keep the solid as a B-rep entity; mode 0 would write its
            // faces alone.
            IGESControl_Controller::Init();
            IGESControl_Writer writer("MM", 1);
            writer.AddShape(solid);
            writer.ComputeModel();
            if (!writer.Write(file.c_str()))
                return false;
            IGESControl_Reader reader;
            if (reader.ReadFile(file.c_str()) != IFSelect_RetDone)
                return false;
            reader.TransferRoots();
            back = reader.OneShape();
        }
        else
        {
            STEPControl_Writer writer;
            if (writer.Transfer(solid, STEPControl_AsIs) != IFSelect_RetDone ||
                writer.Write(file.c_str()) != IFSelect_RetDone)
                return false;
            STEPControl_Reader reader;
            if (reader.ReadFile(file.c_str()) != IFSelect_RetDone)
                return false;
            reader.TransferRoots();
            back = reader.OneShape();
        }
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
    try
    {
        // A null shape stops at the first operand and is not measured. Measuring has its own try
        // because a shape that was read may still make OCCT throw.
        return !back.IsNull() && Near(Measure(back), original);
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
}

// Fixture for the exchange tests: a millimetre document, Add to fill it and Named to find what
// came back. OCCT's readers convert lengths to millimetres by default, so measures on both sides
// compare without a factor.
class TranslatorTest : public ThreeDmLoadTest
{
protected:
    TranslatorTest() { m_Database->SetUnitSystem(UnitSystem_Millimeters, DistanceDisplay_Decimal); }

    // Name and style are set before the object enters the document. The same pointer is returned,
    // so a call such as SetHidden can follow; a null name leaves the object's name alone. The
    // style is an index into the list given to SetStyles.
    GeomObjectBase* Add(GeomObjectBase* object, const wchar_t* name = nullptr, uint32_t style = 0)
    {
        if (name)
            object->SetName(name);
        object->SetStyleIndex(style, true);
        m_Database->AddObject(object);
        return object;
    }
    // Searches the document in order and returns the first object of that name, or null when there
    // is none, so callers check the result before using it.
    GeomObjectBase* Named(const std::wstring& name) const
    {
        for (GeomObjectBase* o : Objects())
            if (o->GetName() == name)
                return o;
        return nullptr;
    }
};

// One exchange format as the tests loop over it. The extension ends the file name and also the
// keys of the known failures, and iges picks which of OCCT's readers and writers is the
// counterpart.
struct Format
{
    GeometryFile_Type type;
    const char* extension;
    bool iges;
};
const Format c_Formats[] = {{GeometryFile_STEP, ".step", false}, {GeometryFile_IGES, ".igs", true}};

TEST_F(TranslatorTest, SharedModelsComeBackAlikeThroughStepAndIges)
{
    // The shared models may be absent from a checkout; the test is then skipped, not failed.
    const std::vector<std::string> files = occt_solids::ModelFiles();
    if (files.empty())
        GTEST_SKIP() << "no shared models in " << occt_solids::ModelsFolder();
    // The kernel's conversion to OCCT refuses these copies (their edges' parameter-plane curves cannot be
    // made to run with them at the B-rep's tolerance): the writer then fails plainly, or our import of the
    // file, which OCCT's reader reads right, makes a B-rep that does not convert.
    const std::set<std::string> knownKernelFailures = {"CrankArm.brep #2.step", "CrankArm.brep #2.igs",
                                                       "bottle.brep #1.igs"};
    int solids = 0;
    std::vector<std::string> peerLosses;
    for (const std::string& file : files)
        for (const auto& [name, solid] : occt_solids::ModelSolids(file))
        {
            SCOPED_TRACE(name);
            // The reference is measured on the OCCT solid before it enters our kernel, so a loss
            // in that conversion shows up too, not only one in the file.
            const Measures original = Measure(solid);
            m_Database->DestroyAllGeometry();
            BRep::CreateOptions options;
            options.noMeshes = true;
            // The B-rep is held by reference here and handed to the save as a list. It is not
            // added to the document, so what the import adds later cannot be mixed up with it.
            CRefPtr<BRep> brep(BRep::Create(FromOcctShape(*GetIwContext(), solid, 1e-6), options));
            ASSERT_TRUE(brep);
            ObjectRefList written{CRefPtr<GeomObjectBase>(brep.Get())};
            for (const Format& format : c_Formats)
            {
                SCOPED_TRACE(format.extension);
                // What OCCT's own writer and reader keep of the solid is the most asked of ours.
                if (!PeerKeeps(solid, original, format.iges))
                {
                    peerLosses.push_back(name + format.extension);
                    continue;
                }
                if (knownKernelFailures.count(name + format.extension))
                    continue;
                // Each solid reuses the same two file names, so the save also has to replace the
                // file the previous solid left.
                const std::wstring path = Path(std::string("model") + format.extension);
                ASSERT_TRUE(SaveHWFile(path, format.type, written));
                // The file is first judged by OCCT alone. A failure here points to the writer,
                // while a failure only in the import below points to our reader.
                const TopoDS_Shape occt = ReadWithOcct(path, format.iges);
                ASSERT_FALSE(occt.IsNull());
                EXPECT_TRUE(IsValid(occt));
                ExpectNear(Measure(occt), original);

                ObjectRefList read;
                ASSERT_TRUE(LoadHWFile(path, format.type, LoadMethod_Import, &read));
                // One solid must come back as one object; a solid that fell apart into separate
                // sheets would be caught here, before front() is used.
                ASSERT_EQ(read.size(), 1u);
                ASSERT_EQ(read.front()->GetType(), GeomObject_BRep);
                // Our result is converted back to OCCT so that the same validity test and the same
                // measures serve both sides.
                const TopoDS_Shape ours = ToOcctShape(*static_cast<BRep*>(read.front().Get())->GetIwBrep());
                EXPECT_TRUE(IsValid(ours));
                ExpectNear(Measure(ours), original);
                // The list keeps its own references, so the objects stay valid while they are
                // taken out of the document, which is then empty for the next format.
                for (const CRefPtr<GeomObjectBase>& o : read)
                    m_Database->RemoveObject(o.Get());
            }
            // A solid is counted once for both formats, also when a format was passed over as a
            // peer loss or a known failure.
            ++solids;
        }
    // Keeps the test from passing on a folder that yields hardly any solids.
    EXPECT_GT(solids, 5);
    std::cout << solids << " solids; not kept by OCCT's own round trip, so not compared:";
    for (const std::string& loss : peerLosses)
        std::cout << " " << loss;
    std::cout << "\n";
}

TEST_F(TranslatorTest, NamesStylesAndHiddenStatesComeBack)
{
    // The hidden Ball is expected back below, so hidden objects must be written as well.
    Settings.SetValue(L"NURBS Export", L"WriteBlankedObjects", true);
    // The positions in this list are the style indices passed to Add: 1 is red for Box, 2 is green
    // for Ball and the point, 0 is Default for Zigzag.
    SetStyles({{L"Default", 0x000000}, {L"Red", 0xFF0000}, {L"Green", 0x00FF00}});
    BRep* box = static_cast<BRep*>(Add(CreateBox({}, 1, 2, 3), L"Box", 1));
    Add(CreateSphere({}, 1), L"Ball", 2)->SetHidden(true);
    Add(MakeTestCurve(2), L"Zigzag", 0);
    Add(CreatePointObject({1, 2, 3}), nullptr, 2);
    for (const Format& format : c_Formats)
    {
        SCOPED_TRACE(format.extension);
        const std::wstring path = Path(std::string("tagged") + format.extension);
        ASSERT_TRUE(SaveHWFile(path, format.type, SaveMethod_All));
        // The document's own kernel objects carry none of the kit's attributes.
        unsigned color = 0;
        long level = 0;
        // The getters return false when the attribute is absent. Colour, level and blanking are
        // given to the kit for the file, and the save must not leave them on the kernel B-rep the
        // document goes on using.
        EXPECT_FALSE(GetColor(box->GetIwBrep(), color));
        EXPECT_FALSE(GetLevel(box->GetIwBrep(), level));
        EXPECT_FALSE(IsBlanked(box->GetIwBrep()));

        // Opened in a document that still holds the saved objects: they are taken out first.
        ObjectRefList saved(m_Database->GetObjects().begin(), m_Database->GetObjects().end());
        // The references in saved keep the objects alive through this call. They go back into the
        // document after the checks, and box is used again in the next round.
        m_Database->DestroyAllGeometry();
        ASSERT_TRUE(LoadHWFile(path, format.type, LoadMethod_Open, nullptr));
        const std::vector<CRefPtr<ObjectStyle>>& styles = GetObjectStyleManager().GetStyles();
        // Opening replaces the style list: three styles, not the three old ones plus three read.
        ASSERT_EQ(styles.size(), 3u);
        // Style index i travels as level i + 1, and the level's number becomes the name. Red at
        // index 1 therefore comes back as Level 2, still at index 1 and with its colour 0xFF0000.
        EXPECT_EQ(styles[0]->GetName(), L"Level 1");
        EXPECT_EQ(styles[1]->GetName(), L"Level 2");
        EXPECT_EQ(styles[1]->GetColor(), 0xFF0000u);
        EXPECT_EQ(styles[2]->GetColor(), 0x00FF00u);
        GeomObjectBase* readBox = Named(L"Box");
        GeomObjectBase* ball = Named(L"Ball");
        GeomObjectBase* zigzag = Named(L"Zigzag");
        // Checked together before any of the pointers is used. The point was added without a name,
        // so it is not looked up.
        ASSERT_TRUE(readBox && ball && zigzag);
        EXPECT_EQ(readBox->GetStyleIndex(), 1u);
        EXPECT_EQ(ball->GetStyleIndex(), 2u);
        EXPECT_EQ(zigzag->GetStyleIndex(), 0u);
        EXPECT_TRUE(ball->IsHidden());
        EXPECT_FALSE(readBox->IsHidden());
        EXPECT_EQ(m_Database->GetUnitSystem(), UnitSystem_Millimeters);
        // The saved document back for the next format.
        m_Database->DestroyAllGeometry();
        // The open has put the Level styles in place, so the original ones are set again before
        // the saved objects return; their indices refer to this list.
        SetStyles({{L"Default", 0x000000}, {L"Red", 0xFF0000}, {L"Green", 0x00FF00}});
        for (const CRefPtr<GeomObjectBase>& o : saved)
            m_Database->AddObject(o.Get());
    }
}

// The faces OCCT's own readers find in the file with the colour given (as 0xRRGGBB): STEP's through the
// document tree of its XDE reader, IGES's on the face entities its reader made each face from.
int FacesColoredInFile(const std::wstring& path, bool iges, unsigned rgb)
{
    const std::string file = QFile::encodeName(QString::fromStdWString(path)).toStdString();
    // Each byte becomes a fraction of one, so 0x00FF00 gives (0, 1, 0). The components are
    // declared as sRGB because Quantity_Color keeps linear values; both sides must pass through
    // the same conversion before IsEqual compares them.
    const Quantity_Color wanted(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                                Quantity_TOC_sRGB);
    int count = 0;
    if (iges)
    {
        IGESControl_Reader reader;
        // An unreadable file counts as no coloured face, so a test that expects a face fails while
        // one that expects none relies on the save having succeeded.
        if (reader.ReadFile(file.c_str()) != IFSelect_RetDone)
            return 0;
        reader.TransferRoots();
        // The transfer reader remembers which entity each shape was made from. It has that only
        // after TransferRoots, and it belongs to the reader's work session.
        const Handle(XSControl_TransferReader) transfer = reader.WS()->TransferReader();
        for (TopExp_Explorer face(reader.OneShape(), TopAbs_FACE); face.More(); face.Next())
        {
            const Handle(IGESData_IGESEntity) entity =
                Handle(IGESData_IGESEntity)::DownCast(transfer->EntityFromShapeResult(face.Current(), 1));
            // The bool adds 1 or 0. An IGES entity gives its colour either as a standard number or
            // as a reference to a definition; only the number form is counted, which suffices for
            // a standard colour such as pure green. The null test comes first because a face may
            // have no entity.
            count += !entity.IsNull() && entity->DefColor() == IGESData_DefValue &&
                     IGESCAFControl::DecodeColor(entity->RankColor()).IsEqual(wanted);
        }
        return count;
    }
    Handle(TDocStd_Document) doc;
    // The application keeps the document open in its session, so it is closed below whether or not
    // the read succeeds.
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    STEPCAFControl_Reader reader;
    reader.SetColorMode(true);
    if (reader.ReadFile(file.c_str()) == IFSelect_RetDone && reader.Transfer(doc))
    {
        Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
        Handle(XCAFDoc_ColorTool) colors = XCAFDoc_DocumentTool::ColorTool(doc->Main());
        TDF_LabelSequence roots;
        // Free shapes are the top-level ones that no assembly refers to. Exploring each for faces
        // reaches all faces beneath it.
        shapes->GetFreeShapes(roots);
        for (const TDF_Label& root : roots)
            for (TopExp_Explorer face(XCAFDoc_ShapeTool::GetShape(root), TopAbs_FACE); face.More(); face.Next())
            {
                // The lookup is by the face itself, so a face that merely lies on a coloured solid
                // adds nothing. This lets the count tell a face styled apart from the colour of
                // the whole box.
                Quantity_Color color;
                count += colors->GetColor(face.Current(), XCAFDoc_ColorSurf, color) && color.IsEqual(wanted);
            }
    }
    XCAFApp_Application::GetApplication()->Close(doc);
    return count;
}

// A box whose top face is styled apart: the face's colour goes into the file (OCCT's reader finds it on
// one face) and comes back as that face's level, the other faces keeping the box's; with the settings
// off, the file and the opened box have one style.
TEST_F(TranslatorTest, FaceStylesTravelAsFaceColours)
{
    // Four rounds: each format with the export and import settings both on, then both off.
    for (const bool faceStyles : {true, false})
        for (const Format& format : c_Formats)
        {
            SCOPED_TRACE(std::string(format.extension) + (faceStyles ? " with face styles" : " without"));
            Settings.SetValue(L"NURBS Export", L"SupportSubObjectStyles", faceStyles);
            Settings.SetValue(L"NURBS Import", L"SupportSubObjectStyles", faceStyles);
            m_Database->DestroyAllGeometry();
            SetStyles({{L"Default", 0x000000}, {L"Red", 0xFF0000}, {L"Green", 0x00FF00}});
            BRep* box = static_cast<BRep*>(Add(CreateBox({}, 1, 2, 3), L"Box", 1));
            // The box is 3 high, so its top is the face at height 3. The same search serves the
            // box read back, because nothing else ties a read face to the one that was written.
            const auto topOf = [](const BRep& brep) { return FaceAtHeight(brep, 3); };
            // This comes after Add has styled the box, so the top face ends up green while the box
            // itself stays red.
            topOf(*box)->SetStyleIndex(2, false);
            const std::wstring path = Path(std::string("faces") + format.extension);
            ASSERT_TRUE(SaveHWFile(path, format.type, SaveMethod_All));
            // With the setting on, just the top face is green in the file; with it off, the face's
            // own style must not be written at all.
            EXPECT_EQ(FacesColoredInFile(path, format.iges, 0x00FF00), faceStyles ? 1 : 0);

            m_Database->DestroyAllGeometry();
            ASSERT_TRUE(LoadHWFile(path, format.type, LoadMethod_Open, nullptr));
            // The cast gives null both when no object is named Box and when that object is not a
            // B-rep.
            const auto* read = dynamic_cast<BRep*>(Named(L"Box"));
            ASSERT_TRUE(read);
            const Face* top = topOf(*read);
            ASSERT_TRUE(top);
            const std::vector<CRefPtr<ObjectStyle>>& styles = GetObjectStyleManager().GetStyles();
            ASSERT_LT(read->GetStyleIndex(), styles.size());
            // Styles are compared by colour, reached through the index, since opening names them
            // after levels. The index is checked against the list first.
            EXPECT_EQ(styles[read->GetStyleIndex()]->GetColor(), 0xFF0000u);
            for (const CRefPtr<Face>& face : read->GetFaces())
            {
                ASSERT_LT(face->GetStyleIndex(), styles.size());
                // A single face may differ, and only when the settings were on. Otherwise all
                // faces, the top one included, must show the box's red.
                const bool apart = faceStyles && face.Get() == top;
                EXPECT_EQ(styles[face->GetStyleIndex()]->GetColor(), apart ? 0x00FF00u : 0xFF0000u);
                unsigned color = 0;
                EXPECT_FALSE(GetColor(face->GetIwFace(), color)) << "the kit's colour stays on a kernel face";
            }
        }
}

// A file in inches: opened, the document takes inches; imported into a millimetre document, every
// length is scaled by 25.4 when the document asks for it, and kept when it does not.
TEST_F(TranslatorTest, UnitsOfTheFileAreKeptOrConverted)
{
    m_Database->SetUnitSystem(UnitSystem_Inches, DistanceDisplay_Decimal);
    Add(CreateBox({}, 1, 2, 3), L"box");
    for (const Format& format : c_Formats)
    {
        SCOPED_TRACE(format.extension);
        const std::wstring path = Path(std::string("inches") + format.extension);
        // The steps below switch the document to millimetres, so inches are set again before each
        // save.
        m_Database->SetUnitSystem(UnitSystem_Inches, DistanceDisplay_Decimal);
        ASSERT_TRUE(SaveHWFile(path, format.type, SaveMethod_All));
        // Measures the height of the one object in the list. It uses EXPECT because a gtest ASSERT
        // cannot return from a function that gives a value; the test for an empty list guards
        // front().
        const auto size = [](const ObjectRefList& objects)
        {
            BoundingBox box;
            EXPECT_EQ(objects.size(), 1u);
            EXPECT_TRUE(!objects.empty() && objects.front()->GetBoundingBox(box));
            return box.max.z - box.min.z;
        };
        m_Database->SetUnitSystem(UnitSystem_Millimeters, DistanceDisplay_Decimal);
        for (const bool scale : {true, false})
        {
            // The choice is made before the load. The box of 3 inches then comes in 3 * 25.4 =
            // 76.2 millimetres high, or stays at 3 when the lengths are kept.
            m_Database->SetScaleOnImportDifferentUnits(scale);
            ObjectRefList read;
            ASSERT_TRUE(LoadHWFile(path, format.type, LoadMethod_Import, &read));
            EXPECT_NEAR(size(read), scale ? 3 * 25.4 : 3, 1e-6);
            for (const CRefPtr<GeomObjectBase>& o : read)
                m_Database->RemoveObject(o.Get());
        }
        // The imported objects are already gone, so this list holds just the original box and
        // keeps it alive until it is put back at the end of the round.
        ObjectRefList saved(m_Database->GetObjects().begin(), m_Database->GetObjects().end());
        m_Database->DestroyAllGeometry();
        ASSERT_TRUE(LoadHWFile(path, format.type, LoadMethod_Open, nullptr));
        // The document was in millimetres, so inches here can only come from the file. The height
        // stays 3, as opening converts nothing.
        EXPECT_EQ(m_Database->GetUnitSystem(), UnitSystem_Inches);
        ObjectRefList opened(m_Database->GetObjects().begin(), m_Database->GetObjects().end());
        EXPECT_NEAR(size(opened), 3, 1e-6);
        m_Database->DestroyAllGeometry();
        for (const CRefPtr<GeomObjectBase>& o : saved)
            m_Database->AddObject(o.Get());
    }
}

// The cases fix the rule: the part after the last ": " is kept, but PartBody, or Body followed by
// digits alone, gives way to the part before it. So "Bracket: Body2" gives Bracket, while Body
// without a number and Body2a stay. An empty last part leaves the name whole, and an empty part
// before leaves PartBody.
TEST_F(TranslatorTest, ExchangedNamesAreTuned)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Assembly: Bracket: PartBody", "Bracket"},
        {"Bracket: Fillet1", "Fillet1"},
        {"Bracket: Body2", "Bracket"},
        {"Bracket: Body", "Body"},
        {"Bracket: Body2a", "Body2a"},
        {"Plain", "Plain"},
        {"Trailing: ", "Trailing: "},
        {": PartBody", "PartBody"},
    };
    for (const auto& [given, tuned] : cases)
        EXPECT_EQ(TuneName(given, false), tuned) << given;
    // With the second argument true the name is returned untouched.
    EXPECT_EQ(TuneName("Assembly: Bracket: PartBody", true), "Assembly: Bracket: PartBody");
}

TEST_F(TranslatorTest, UnreadableFileFailsWithAMessageAndChangesNothing)
{
    // A successful open replaces the document's contents, so this object shows that a failed one
    // leaves them alone.
    Add(CreateBox({}, 1, 1, 1), L"kept");
    const std::wstring path = Path("broken.step");
    {
        // The inner block closes the file, so its text is on disk before the loads read it.
        QFile file(QString::fromStdWString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ISO-10303-21;\nHEADER;\nnot a step file at all");
    }
    // The type passed in selects the reader, not the extension, so the same broken.step goes
    // through all three.
    for (GeometryFile_Type type : {GeometryFile_STEP, GeometryFile_IGES, GeometryFile_SAT})
    {
        // Cleared in each round, so that the count of one belongs to this load alone.
        m_Messages.clear();
        EXPECT_FALSE(LoadHWFile(path, type, LoadMethod_Open, nullptr));
        EXPECT_EQ(m_Messages.size(), 1u);
        ASSERT_EQ(Objects().size(), 1u);
        EXPECT_EQ(Objects().front()->GetName(), L"kept");
    }
}

// A damaged STEP file (a line whose point is missing) on which OCCT's reader crashes: the read runs in a
// child process, so the open fails with the message and the program goes on.
TEST_F(TranslatorTest, FileThatCrashesTheParserGivesAReadError)
{
    Add(CreateBox({}, 1, 1, 1), L"kept");
    const std::wstring path = QString(QOR_TESTDATA_DIR "/fileio/parser_crash.step").toStdWString();
    EXPECT_FALSE(LoadHWFile(path, GeometryFile_STEP, LoadMethod_Open, nullptr));
    EXPECT_EQ(m_Messages.size(), 1u);
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_EQ(Objects().front()->GetName(), L"kept");
}

TEST_F(TranslatorTest, IgesSheetsAreWrittenFaceByFaceAndJoinedOnImport)
{
    // An open box of three faces: not a solid, so three single-face sheets in the file.
    BRep* box = static_cast<BRep*>(CreateBox({}, 1, 1, 1));
    IwTArray<IwFace*> faces;
    box->GetIwBrep()->GetFaces(faces);
    // Any three of the box's six faces leave it open, so their order in the array does not matter.
    // CopyFaces makes a new B-rep and the box stays whole.
    IwBrep* open = CopyFaces(box->GetIwBrep(), std::vector<IwFace*>{faces[0], faces[1], faces[2]});
    CRefPtr<BRep> sheet(BRep::Create(open, BRep::CreateOptions()));
    // The box was not added to the document, so this reference is what releases it at the end of
    // the test.
    CRefPtr<BRep> keep(box);
    ASSERT_TRUE(sheet);
    const std::wstring path = Path("sheet.igs");
    ASSERT_TRUE(SaveHWFile(path, GeometryFile_IGES, ObjectRefList{CRefPtr<GeomObjectBase>(sheet.Get())}));
    const TopoDS_Shape occt = ReadWithOcct(path, true);
    int occtFaces = 0;
    // OCCT reads the sheets as separate shapes, and exploring for faces counts them whatever shape
    // holds them.
    for (TopExp_Explorer it(occt, TopAbs_FACE); it.More(); it.Next())
        ++occtFaces;
    EXPECT_EQ(occtFaces, 3);

    // The same file gives three objects with joining off and a single one with it on. The objects
    // are removed in between so that the second import starts afresh.
    for (const bool join : {false, true})
    {
        SCOPED_TRACE(join);
        Settings.SetValue(L"IGES", L"JoinOnImport", join);
        ObjectRefList read;
        ASSERT_TRUE(LoadHWFile(path, GeometryFile_IGES, LoadMethod_Import, &read));
        EXPECT_EQ(read.size(), join ? 1u : 3u);
        for (const CRefPtr<GeomObjectBase>& o : read)
            m_Database->RemoveObject(o.Get());
    }
}

TEST_F(TranslatorTest, FailingWriteKeepsTheOldFile)
{
    Add(CreateSphere({}, 10), L"ball");
    for (const auto& [name, type] : {std::pair("old.step", GeometryFile_STEP), std::pair("old.sat", GeometryFile_SAT)})
    {
        SCOPED_TRACE(name);
        m_Messages.clear();
        // Starts as true, so the expectation below holds only if the save really ran and reported
        // failure.
        bool saved = true;
        // The type is copied by an init capture because a structured binding cannot be captured by
        // name in every C++ version.
        EXPECT_TRUE(SaveOverOldFileWithLimit(name, 2000, [type = type](const std::wstring& file)
                                             { return SaveHWFile(file, type, SaveMethod_All); }, saved));
        EXPECT_FALSE(saved);
        EXPECT_EQ(m_Messages.size(), 1u);
        // The folder holds one old file at a time.
        QFile::remove(QString::fromStdWString(Path(std::string("save/") + name)));
    }
}
} // namespace

// The objects are made and converted on the file loader's pool: on four threads they come out as on one,
// in the file's order, with the same geometry.
TEST_F(TranslatorTest, ObjectsConvertedOnThePoolKeepTheFilesOrder)
{
    // Twelve objects set 3 apart so that they do not touch: every third is a sphere, the others
    // are boxes whose size in y grows with i. A swap in order would show in the names as well as
    // in the sizes.
    for (int i = 0; i < 12; ++i)
    {
        const BaseParamPlane<double> frame({3.0 * i, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        Add(i % 3 == 0 ? CreateSphere(frame, 1) : CreateBox(frame, 1, 1 + i, 2),
            (L"Object " + std::to_wstring(i)).c_str());
    }
    for (const Format& format : c_Formats)
    {
        SCOPED_TRACE(format.extension);
        const std::wstring path = Path(std::string("many") + format.extension);
        ASSERT_TRUE(SaveHWFile(path, format.type, SaveMethod_All));
        std::vector<std::pair<std::wstring, BoundingBox>> loads[2];
        for (const unsigned threads : {1u, 4u})
        {
            Settings.SetValue(L"Settings", L"FileLoaderThreadLimit", threads);
            ObjectRefList read;
            ASSERT_TRUE(LoadHWFile(path, format.type, LoadMethod_Import, &read));
            for (const CRefPtr<GeomObjectBase>& o : read)
            {
                BoundingBox box;
                EXPECT_TRUE(o->GetBoundingBox(box));
                // The comparison serves as the index: loads[0] is filled on one thread, loads[1]
                // on four. The box is recorded before the object leaves the document.
                loads[threads == 4].emplace_back(o->GetName(), box);
                m_Database->RemoveObject(o.Get());
            }
        }
        // Both lengths are checked before the loop indexes them by position.
        ASSERT_EQ(loads[0].size(), 12u);
        ASSERT_EQ(loads[1].size(), 12u);
        for (size_t i = 0; i < 12; ++i)
        {
            EXPECT_EQ(loads[1][i].first, loads[0][i].first);
            // The extent in y is compared because it is the one that differs from box to box.
            EXPECT_NEAR(loads[1][i].second.max.y, loads[0][i].second.max.y, 1e-9) << i;
        }
    }
    Settings.SetValue(L"Settings", L"FileLoaderThreadLimit", 0u);
}

// With the analytic options the file holds planes, cylinders, cones and spheres and lines and circles where
// the B-rep's B-splines are such; without them only B-splines. Either way OCCT reads the same valid solids.
TEST_F(TranslatorTest, AnalyticOptionsWriteElementarySurfacesAndCurves)
{
    // The primitives made of B-spline faces and edges only, as a file or a modelling step would leave them.
    const BaseParamPlane<double> at({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // Takes over the primitive, which is released on return, and gives back a new B-rep.
    // NurbsConvert turns all faces and edges into B-splines, so analytic shapes in the file must
    // then have been recognised by the writer.
    const auto asBSplines = [](BRep* primitive)
    {
        CRefPtr<BRep> kept(primitive);
        BRepBuilderAPI_NurbsConvert convert(ToOcctShape(*primitive->GetIwBrep()), true);
        BRep::CreateOptions options;
        options.noMeshes = true;
        return CRefPtr<BRep>(BRep::Create(FromOcctShape(*GetIwContext(), convert.Shape(), 1e-6), options));
    };
    std::vector<std::pair<std::string, CRefPtr<BRep>>> solids;
    for (const auto& [name, make] : std::vector<std::pair<std::string, std::function<BRep*()>>>{
             {"box", [&] { return CreateBox(at, 2, 3, 4); }},
             {"cylinder", [&] { return CreateCylinder(at, 1.5, 4); }},
             {"cone", [&] { return CreateCone(at, 2, 3); }},
             {"sphere", [&] { return CreateSphere(at, 2); }}})
    {
        // make is called twice because each result gets an owner of its own, and asBSplines gives
        // up the primitive it was handed.
        solids.emplace_back(name, CRefPtr<BRep>(make()));
        solids.emplace_back(name + "-bspline", asBSplines(make()));
    }
    // Counts faces and edges and how many are elementary. An edge shared by two faces is visited
    // once for each; both edge counts grow alike, so comparing them still works.
    const auto count = [](const TopoDS_Shape& shape, int& analyticFaces, int& faces, int& analyticEdges, int& edges)
    {
        analyticFaces = faces = analyticEdges = edges = 0;
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next(), ++faces)
        {
            const GeomAbs_SurfaceType type = BRepAdaptor_Surface(TopoDS::Face(f.Current())).GetType();
            // A surface of revolution is not taken as analytic, so a sphere or cone written as one
            // would fail the analytic rounds.
            analyticFaces += type != GeomAbs_BSplineSurface && type != GeomAbs_BezierSurface &&
                             type != GeomAbs_OtherSurface && type != GeomAbs_SurfaceOfRevolution;
        }
        for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next())
        {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            // Degenerated edges, such as those at a sphere's poles or a cone's apex, have no curve
            // in space whose type could be asked.
            if (BRep_Tool::Degenerated(edge))
                continue;
            ++edges;
            const GeomAbs_CurveType type = BRepAdaptor_Curve(edge).GetType();
            analyticEdges += type == GeomAbs_Line || type == GeomAbs_Circle;
        }
    };
    for (const Format& format : c_Formats)
        for (const bool analytic : {false, true})
        {
            Settings.SetValue(L"NURBS Export", L"WriteAnalyticCurves", analytic);
            Settings.SetValue(L"NURBS Export", L"WriteAnalyticSurfaces", analytic);
            for (const auto& [name, solid] : solids)
            {
                SCOPED_TRACE(name + format.extension + (analytic ? " analytic" : " B-spline"));
                const TopoDS_Shape original = ToOcctShape(*solid->GetIwBrep());
                const std::wstring path = Path(name + format.extension);
                ASSERT_TRUE(SaveHWFile(path, format.type, ObjectRefList{CRefPtr<GeomObjectBase>(solid.Get())}));
                const TopoDS_Shape read = ReadWithOcct(path, format.iges);
                ASSERT_FALSE(read.IsNull());
                EXPECT_TRUE(IsValid(read));
                // Both options must keep volume and area; only the form of the geometry may
                // change.
                ExpectNear(Measure(read), Measure(original));
                int analyticFaces = 0, faces = 0, analyticEdges = 0, edges = 0;
                count(read, analyticFaces, faces, analyticEdges, edges);
                if (analytic)
                {
                    // Not a single face or edge may stay a B-spline, also for the solids that were
                    // made of B-splines.
                    EXPECT_EQ(analyticFaces, faces);
                    EXPECT_EQ(analyticEdges, edges);
                }
                else
                {
                    EXPECT_EQ(analyticFaces, 0);
                    EXPECT_EQ(analyticEdges, 0);
                }
            }
        }
    // The last round leaves both options on, so they are switched off again.
    Settings.SetValue(L"NURBS Export", L"WriteAnalyticCurves", false);
    Settings.SetValue(L"NURBS Export", L"WriteAnalyticSurfaces", false);
}
