// The subdivision import the way users reach it, through the geometry database's SubD import of OBJ
// files, with libhalvern bound from the build; every B-rep it adds is checked by OCCT's analyser.

#include "EscapeDuringLoad.h"
#include "MeshExportFixture.h"

#include "database/GeometryDatabase.h"
#include "fileio/SubDFileLoader.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/Face.h"

#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "halvern.h"

#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <Bnd_Box.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <QFile>

#include <map>
#include <sstream>
#include <tuple>

namespace
{
using namespace mesh_fixtures;

// Six quads of a box from (0, 0, 0) to (1, 3, 1): tall along the OBJ's up axis, Y.
const char* const c_Cube = "o Tower\n"
                           "v 0 0 0\nv 1 0 0\nv 1 3 0\nv 0 3 0\nv 0 0 1\nv 1 0 1\nv 1 3 1\nv 0 3 1\n"
                           "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

struct ImportedBRep
{
    std::wstring name;
    bool valid = false;
    bool closed = false;
    Bnd_Box box;
    std::vector<uint32_t> faceStyles;
};

class SubDImportTest : public MeshExportTest
{
protected:
    std::wstring WriteFile(const std::string& name, const std::string& text)
    {
        const std::wstring path = Path(name);
        QFile file(QString::fromStdWString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        return path;
    }

    std::vector<ImportedBRep> Import(const std::wstring& path, bool expectAdded = true)
    {
        EXPECT_EQ(expectAdded, m_Database->ImportSubD(path, FileNameOptions()));
        std::vector<ImportedBRep> result;
        for (GeomObjectBase* object : m_Database->GetBReps())
        {
            const auto* brep = static_cast<BRep*>(object);
            ImportedBRep entry;
            entry.name = brep->GetName();
            const TopoDS_Shape shape = ToOcctShape(*brep->GetIwBrep());
            entry.valid = BRepCheck_Analyzer(shape).IsValid();
            ShapeAnalysis_FreeBounds bounds(shape);
            entry.closed = bounds.GetClosedWires().IsNull() && bounds.GetOpenWires().IsNull();
            BRepBndLib::Add(shape, entry.box);
            for (const CRefPtr<Face>& face : brep->GetFaces())
                entry.faceStyles.push_back(face->GetRawStyleIndex());
            EXPECT_TRUE(brep->IsSelected());
            result.push_back(entry);
        }
        return result;
    }
};

TEST_F(SubDImportTest, ACubeOfQuadsBecomesOneClosedBRepStandingOnZ)
{
    const std::vector<ImportedBRep> breps = Import(WriteFile("cube.obj", c_Cube));
    ASSERT_EQ(1u, breps.size());
    EXPECT_EQ(L"Tower", breps[0].name);
    EXPECT_TRUE(breps[0].valid);
    EXPECT_TRUE(breps[0].closed);
    double x0, y0, z0, x1, y1, z1;
    breps[0].box.Get(x0, y0, z0, x1, y1, z1);
    // Smoothed inside the control cage; its height is along Z now, its depth along -Y.
    EXPECT_GT(z1 - z0, 2 * (x1 - x0));
    EXPECT_LT(y1, 0.01);
    EXPECT_GT(x1 - x0, 0.3);
    EXPECT_TRUE(m_Messages.empty());
}

TEST_F(SubDImportTest, ScaleFactorZeroActsAsOne)
{
    const std::wstring path = WriteFile("cube.obj", c_Cube);
    double heights[3] = {};
    for (int k = 0; k < 3; ++k)
    {
        m_Database->DestroyAllGeometry();
        Settings.SetValue(L"SubD Import", L"ScaleFactor", std::vector<double>{1.0, 0.0, 2.0}[k]);
        const std::vector<ImportedBRep> breps = Import(path);
        ASSERT_EQ(1u, breps.size());
        double x0, y0, z0, x1, y1, z1;
        breps[0].box.Get(x0, y0, z0, x1, y1, z1);
        heights[k] = z1 - z0;
    }
    EXPECT_NEAR(heights[0], heights[1], 1e-9);
    // The boxes hold the edges' tolerance.
    EXPECT_NEAR(2 * heights[0], heights[2], 0.01);
}

const char* const c_TwoObjectsOBJ = "mtllib two.mtl\n"
                                    "o Left\nusemtl Blue\n"
                                    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                                    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n"
                                    "o Right\nusemtl Green\n"
                                    "v 3 0 0\nv 4 0 0\nv 4 1 0\nv 3 1 0\nv 3 0 1\nv 4 0 1\nv 4 1 1\nv 3 1 1\n"
                                    "f 9 12 11 10\nf 13 14 15 16\nf 9 10 14 13\nf 10 11 15 14\nf 11 12 16 15\n"
                                    "f 12 9 13 16\n";
const char* const c_TwoObjectsMTL = "newmtl Blue\nKd 0 0 1\n\nnewmtl Green\nKd 0 0.5 0\n";

TEST_F(SubDImportTest, ObjectsAndMaterialsBecomeNamedBRepsWithStyledFaces)
{
    WriteFile("two.mtl", c_TwoObjectsMTL);
    const std::vector<ImportedBRep> breps = Import(WriteFile("two.obj", c_TwoObjectsOBJ));
    ASSERT_EQ(2u, breps.size());
    const std::vector<CRefPtr<ObjectStyle>>& styles = GetObjectStyleManager().GetStyles();
    std::map<std::wstring, std::pair<std::wstring, uint32_t>> found;
    for (const ImportedBRep& brep : breps)
    {
        EXPECT_TRUE(brep.valid && brep.closed) << QString::fromStdWString(brep.name).toStdString();
        ASSERT_FALSE(brep.faceStyles.empty());
        const uint32_t style = brep.faceStyles.front();
        for (const uint32_t other : brep.faceStyles)
            EXPECT_EQ(style, other);
        ASSERT_LT(style, styles.size());
        found[brep.name] = {styles[style]->GetName(), styles[style]->GetColor()};
    }
    EXPECT_EQ((std::pair<std::wstring, uint32_t>{L"Blue", 0x0000FF}), found[L"Left"]);
    EXPECT_EQ((std::pair<std::wstring, uint32_t>{L"Green", 0x008000}), found[L"Right"]);

    // Imported again, the material styles are the ones already there.
    const size_t styleCount = styles.size();
    m_Database->DestroyAllGeometry();
    Import(Path("two.obj"));
    EXPECT_EQ(styleCount, GetObjectStyleManager().GetStyles().size());

    // Without materials no style is added.
    m_Database->DestroyAllGeometry();
    SetTestStyles({{L"Default", 0}});
    Settings.SetValue(L"SubD Import", L"UseMaterials", false);
    Import(Path("two.obj"));
    EXPECT_EQ(1u, GetObjectStyleManager().GetStyles().size());
}

TEST_F(SubDImportTest, AnOpenSheetStaysOpenWhateverThePatchAndBoundaryStyles)
{
    // Three by three quads in the OBJ's ground plane.
    std::ostringstream obj;
    obj << "o Sheet\n";
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            obj << "v " << i << " 0 " << j << '\n';
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
        {
            const int a = 4 * j + i + 1;
            obj << "f " << a << ' ' << a + 4 << ' ' << a + 5 << ' ' << a + 1 << '\n';
        }
    const std::wstring path = WriteFile("sheet.obj", obj.str());
    for (const auto& [patches, boundaries] : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
             {L"FewerPatchesMoreControlPoints", L"KeepCorners"}, {L"MorePatchesFewerControlPoints", L"Smooth"}})
    {
        SCOPED_TRACE(QString::fromWCharArray(patches).toStdString());
        m_Database->DestroyAllGeometry();
        Settings.SetValue(L"SubD Import", L"PatchStyle", patches);
        Settings.SetValue(L"SubD Import", L"OpenBoundariesStyle", boundaries);
        const std::vector<ImportedBRep> breps = Import(path);
        ASSERT_EQ(1u, breps.size());
        EXPECT_TRUE(breps[0].valid);
        EXPECT_FALSE(breps[0].closed);
        double x0, y0, z0, x1, y1, z1;
        breps[0].box.Get(x0, y0, z0, x1, y1, z1);
        // The ground plane is the document's XY plane.
        EXPECT_LT(z1 - z0, 0.01);
        EXPECT_GT(y1 - y0, 1);
    }
}

TEST_F(SubDImportTest, ANonManifoldMeshIsRepairedIntoValidBReps)
{
    // Three quads on one edge.
    const std::vector<ImportedBRep> breps =
        Import(WriteFile("fin.obj", "o Fins\nv 0 0 0\nv 0 0 1\nv 1 0 0\nv 1 0 1\nv -1 0 0\nv -1 0 1\nv 0 1 0\nv 0 1 1\n"
                                    "f 1 3 4 2\nf 1 2 6 5\nf 1 7 8 2\n"));
    ASSERT_FALSE(breps.empty());
    for (const ImportedBRep& brep : breps)
    {
        EXPECT_TRUE(brep.valid);
        EXPECT_EQ(L"Fins", brep.name);
    }
}

TEST_F(SubDImportTest, WhatGivesNoSurfaceIsToldAndAddsNothing)
{
    struct Case
    {
        const char* file;
        std::string text;
        const wchar_t* reason;
    };
    for (const Case& c : {Case{"empty.obj", "", L"could not be read"},
                          Case{"garbage.obj", "v 0 0 x\nf 1 2\n", L"could not be read"},
                          Case{"missing.obj", std::string(), L"could not be read"}})
    {
        SCOPED_TRACE(c.file);
        m_Messages.clear();
        const std::wstring path = std::string(c.file) == "missing.obj" ? Path(c.file) : WriteFile(c.file, c.text);
        EXPECT_TRUE(Import(path, false).empty());
        ASSERT_EQ(1u, m_Messages.size());
        EXPECT_NE(std::wstring::npos, m_Messages[0].find(c.reason));
        EXPECT_NE(std::wstring::npos, m_Messages[0].find(path));
    }
}

// A cube of 6 n² quads on shared vertices, facing out.
std::string SubdividedCube(int n)
{
    std::map<std::tuple<int, int, int>, int> index;
    std::ostringstream vertices, faces;
    const auto vertex = [&](int p[3])
    {
        const auto [it, added] = index.try_emplace({p[0], p[1], p[2]}, int(index.size()) + 1);
        if (added)
            vertices << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        return it->second;
    };
    for (int a = 0; a < 3; ++a)
        for (const int side : {0, n})
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                {
                    int corners[4];
                    const int steps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    for (int k = 0; k < 4; ++k)
                    {
                        int p[3];
                        p[a] = side;
                        p[(a + 1) % 3] = i + steps[k][0];
                        p[(a + 2) % 3] = j + steps[k][1];
                        corners[k] = vertex(p);
                    }
                    if (side == 0)
                        std::swap(corners[1], corners[3]);
                    faces << "f " << corners[0] << ' ' << corners[1] << ' ' << corners[2] << ' ' << corners[3] << '\n';
                }
    return "o Big\n" + vertices.str() + faces.str();
}

TEST_F(SubDImportTest, EscapeDuringTheConversionLeavesTheDocumentAsItWas)
{
    const std::wstring path = WriteFile("big.obj", SubdividedCube(30));
    const size_t styles = GetObjectStyleManager().GetStyles().size();
    EXPECT_FALSE(EscapeDuringLoad([&] { return m_Database->ImportSubD(path, FileNameOptions()); }, 10));
    EXPECT_EQ(0u, m_Database->GetObjectCount());
    EXPECT_EQ(styles, GetObjectStyleManager().GetStyles().size());
    EXPECT_TRUE(m_Messages.empty());
    // Without the escape the same file comes in whole.
    EXPECT_TRUE(m_Database->ImportSubD(path, FileNameOptions()));
    EXPECT_EQ(1u, m_Database->GetObjectCount());
}

TEST(ConvertToIwSurfaceTest, RecordsBecomeSurfacesWithTheirPointsInPlace)
{
    // Degree 1 by 2, 3 by 3 points: point (i, j) at (i, j, i * j), weight 2 at the middle.
    double s[] = {0, 0, 0.5, 1, 1};
    double t[] = {0, 0, 0, 1, 1, 1};
    double ctrl[9][4];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
        {
            double* p = ctrl[i + 3 * j];
            p[0] = i, p[1] = j, p[2] = i * j, p[3] = i == 1 && j == 1 ? 2 : 1;
        }
    iges_bspline_sfc record{2, 2, 1, 2, 0, 0, 0, 0, 0, s, t, ctrl};
    IwContext& context = *GetIwContext();
    std::unique_ptr<IwBSplineSurface> surface(ConvertToIwSurface(context, &record));
    ASSERT_TRUE(surface);
    EXPECT_EQ(1, surface->GetDegreeU());
    EXPECT_EQ(2, surface->GetDegreeV());
    IwTArray<double> knots;
    surface->GetKnots(0, knots);
    ASSERT_EQ(3u, knots.GetSize());
    EXPECT_EQ(0.5, knots[1]);
    long countU = 0, countV = 0;
    IwTArray<IwPoint3d> points;
    surface->GetControlPoints(countU, countV, points);
    ASSERT_EQ(3, countU);
    ASSERT_EQ(3, countV);
    EXPECT_EQ(2, points[2 + 3 * 1].x);
    EXPECT_EQ(1, points[2 + 3 * 1].y);
    EXPECT_EQ(2, points[2 + 3 * 1].z);
    EXPECT_EQ(1, points[1 + 3 * 1].z); // the weighted point keeps its place

    iges_bspline_sfc tooFewPoints = record;
    tooFewPoints.M1 = 3;
    EXPECT_FALSE(ConvertToIwSurface(context, &tooFewPoints));
    EXPECT_FALSE(ConvertToIwSurface(context, nullptr));
}
} // namespace
