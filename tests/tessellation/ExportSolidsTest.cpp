#include "ExportOnThisThread.h"
#include "MeshExportTestSupport.h"
#include "OcctSolids.h"

#include "kernel/KernelContext.h"
#include "objects/Face.h"

#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "tessellation/PolygonTriangulation.h"
#include "tessellation/PrepareEdge.h"
#include "tessellation/SeamExtension.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <gp_Cylinder.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace mesh_export_test;

struct ExportSolid
{
    std::string name;
    CRefPtr<BRep> brep;
    // The OCCT face of each kernel face, by face index.
    std::vector<TopoDS_Face> faces;
};

// The solid in the kernel; every face sub-object gets its face index as style,
// so that each triangle of the export mesh names its face. Faces the document
// split at creases are new kernel faces; they are looked up in the shape the
// kernel B-rep converts back to.
ExportSolid Convert(const occt_solids::NamedShape& solid)
{
    ExportSolid result{solid.first, {}, {}};
    IwShapeMap map;
    IwBrep* kernel = FromOcctShape(*GetIwContext(), solid.second, 0.001, &map);
    if (kernel == nullptr)
        return result;
    result.brep = MakeBRep(kernel, QString::fromStdString(solid.first).toStdWString().c_str());
    std::unique_ptr<IwShapeMap> split;
    for (size_t i = 0; i < result.brep->GetFaces().size(); ++i)
    {
        Face& face = *result.brep->GetFaces()[i];
        face.SetStyleIndex(uint32_t(i), false);
        TopoDS_Shape shape = map.FindShape(face.GetIwFace());
        if (shape.IsNull())
        {
            if (!split)
            {
                split = std::make_unique<IwShapeMap>();
                ToOcctShape(*kernel, split.get());
            }
            shape = split->FindShape(face.GetIwFace());
        }
        result.faces.push_back(shape.IsNull() ? TopoDS_Face() : TopoDS::Face(shape));
    }
    return result;
}

// The distance from a point to a face's surface within the face's parameter
// box. OCCT's projector alone can miss the nearest point by far on a surface
// of high degree (a thread's degree-11 side face near its end, 0.04 against
// less than 0.001), so a second, independent search is asked too. Both give
// distances to points of the surface within the box, so neither can be below
// the true distance, and the smaller one is taken.
class FaceDistance
{
public:
    explicit FaceDistance(const TopoDS_Face& face) : m_surface(BRep_Tool::Surface(face)), m_analysis(m_surface)
    {
        BRepTools::UVBounds(face, m_u0, m_u1, m_v0, m_v1);
        m_projector.Init(m_surface, m_u0, m_u1, m_v0, m_v1);
        for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
            m_edgeTolerance = std::max(m_edgeTolerance, BRep_Tool::Tolerance(TopoDS::Edge(edges.Current())));
    }

    // How far the face's edges may lie off its surface: the largest tolerance
    // the solid declares for them.
    double EdgeTolerance() const { return m_edgeTolerance; }

    // A distance no greater than `enough` is returned as soon as one search
    // finds it: each bounds the true distance from above. With `enough`
    // given, the search first steps from the point found last (the triangles
    // of a face come one beside the other), and searches the whole surface
    // only when that finds no point near enough.
    double To(const gp_Pnt& point, double enough = 0)
    {
        const gp_Pnt2d uv = enough > 0 && m_last
                                ? m_analysis.NextValueOfUV(*m_last, point, Precision::Confusion(), enough)
                                : m_analysis.ValueOfUV(point, Precision::Confusion());
        m_last = uv;
        const gp_Pnt nearest = m_surface->Value(std::clamp(uv.X(), m_u0, m_u1), std::clamp(uv.Y(), m_v0, m_v1));
        const double analysed = point.Distance(nearest);
        if (analysed <= enough)
            return analysed;
        m_projector.Perform(point);
        const double projected = m_projector.NbPoints() > 0 ? m_projector.LowerDistance() : HUGE_VAL;
        return std::min(projected, analysed);
    }

private:
    Handle(Geom_Surface) m_surface;
    ShapeAnalysis_Surface m_analysis;
    GeomAPI_ProjectPointOnSurf m_projector;
    double m_u0 = 0, m_u1 = 0, m_v0 = 0, m_v1 = 0;
    double m_edgeTolerance = 0;
    std::optional<gp_Pnt2d> m_last;
};

// A triangle's chord error against what is allowed, and where the triangle lies.
struct ChordRatio
{
    double ratio = 0;
    std::string where;
};

// The largest ratio, over all triangles, of the distance between the
// triangle's centroid and its face to the sag that the angle allows on a
// chord as long as the triangle's longest edge, c/2 · tan(angle/2) (an arc of
// that angle sags by c/2 · tan(angle/4)). Every triangle is measured; corners
// off the surface by no more than the face's edge tolerance are not the
// triangle's own error.
ChordRatio WorstChordRatio(const Mesh& mesh, const std::vector<TopoDS_Face>& faces, double angleDegrees)
{
    std::vector<std::unique_ptr<FaceDistance>> distances(faces.size());
    const double allowedPerLength = 0.5 * std::tan(angleDegrees * M_PI / 360);
    ChordRatio worst;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
    {
        const LTriFace& tri = mesh.triangles[t];
        if (tri.styleIndex >= faces.size() || faces[tri.styleIndex].IsNull())
            return {HUGE_VAL, "triangle " + std::to_string(t) + " names no face"};
        auto& distance = distances[tri.styleIndex];
        if (!distance)
            distance = std::make_unique<FaceDistance>(faces[tri.styleIndex]);
        const BasePoint3D<double>* p[3] = {&mesh.positions[tri.v[0]], &mesh.positions[tri.v[1]],
                                           &mesh.positions[tri.v[2]]};
        const double longest = std::max({p[0]->DistanceTo(*p[1]), p[1]->DistanceTo(*p[2]), p[2]->DistanceTo(*p[0])});
        const BasePoint3D<double> c = (*p[0] + *p[1] + *p[2]) * (1.0 / 3);
        const double allowed = std::max(longest * allowedPerLength, 1e-7);
        double ratio = distance->To(gp_Pnt(c.x, c.y, c.z), allowed) / allowed;
        if (ratio > 1 && distance->EdgeTolerance() > 0)
        {
            // Corners on an edge stay on the edge's curve, which closes the
            // mesh, and a solid may declare that curve some way off the face
            // (bottle: 0.0107 on a face, within its tolerance 0.0155). What
            // the triangle is judged by is the sag it adds to its corners'
            // distances, as far as the edges' tolerance explains those.
            double corners = 0;
            for (const BasePoint3D<double>* corner : p)
                corners += distance->To(gp_Pnt(corner->x, corner->y, corner->z)) / 3;
            const double centroid = ratio * allowed;
            ratio = (centroid - std::min(corners, distance->EdgeTolerance())) / allowed;
        }
        if (ratio > worst.ratio)
        {
            std::ostringstream where;
            where << "triangle " << t << " of face " << tri.styleIndex << " at (" << c.x << ", " << c.y << ", "
                  << c.z << ")";
            worst = {ratio, where.str()};
        }
    }
    return worst;
}

// One triangle's corners, each its position and normal, starting at the
// smallest corner so that the winding is kept.
using TriangleKey = std::array<std::tuple<double, double, double, double, double, double>, 3>;

// Every triangle of the mesh, sorted: what the export gives, whatever order
// its faces came in.
std::vector<TriangleKey> SortedTriangles(const Mesh& mesh)
{
    std::vector<TriangleKey> triangles;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
    {
        TriangleKey key;
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t v = mesh.triangles[t].v[k];
            const BasePoint3D<double>& p = mesh.positions[v];
            const BasePoint3D<double>& n = mesh.normals[v];
            key[k] = {p.x, p.y, p.z, n.x, n.y, n.z};
        }
        std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
        triangles.push_back(key);
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// Each face's sorted triangles, by face index, meshed on this thread with
// the faces taken in their order or in reverse.
std::vector<std::vector<TriangleKey>> ExportInOrder(IwBrep* brep, const ExportTessParams& params, bool reverse)
{
    TessFaceMap faceMap;
    EXPECT_EQ(ExportOnThisThread(brep, params, reverse, faceMap), 0u);
    std::vector<std::vector<TriangleKey>> meshes(faceMap.size());
    for (auto& [face, data] : faceMap)
        meshes[data.faceIndex] = SortedTriangles(data.mesh);
    return meshes;
}

// Exports the solids with 1 and with 8 threads at the given trim and surface
// angle: every mesh closed, the same positions in both runs, and the chord
// error within what the angle allows. Each face is meshed the same, normals
// and all, whichever of two faces reaches their edge first.
void ExpectClosedAndAccurate(const std::vector<occt_solids::NamedShape>& shapes, double angleDegrees = 10)
{
    std::vector<ExportSolid> solids;
    std::list<CRefPtr<BRep>> breps;
    for (const occt_solids::NamedShape& shape : shapes)
    {
        solids.push_back(Convert(shape));
        EXPECT_TRUE(solids.back().brep) << shape.first;
        if (solids.back().brep)
            breps.push_back(solids.back().brep);
    }
    ExportTessParams params;
    params.trimAngleDegrees = angleDegrees;
    params.srfAngleDegrees = angleDegrees;
    for (const ExportSolid& solid : solids)
    {
        if (!solid.brep)
            continue;
        EXPECT_TRUE(ExportInOrder(solid.brep->GetIwBrep(), params, false) ==
                    ExportInOrder(solid.brep->GetIwBrep(), params, true))
            << solid.name << ": faces in reverse order";
    }
    std::map<const BRep*, std::vector<Key>> firstRun;
    for (unsigned threads : {1u, 8u})
    {
        SCOPED_TRACE(threads);
        RestartPool(threads);
        TestNotify notify;
        Export(notify, breps, {}, params);
        EXPECT_EQ(notify.failedEdges, 0u);
        std::map<const BRep*, const MeshObject*> meshes;
        for (const CRefPtr<MeshObject>& object : notify.meshes)
            meshes[object->sourceBRep] = object.Get();
        for (ExportSolid& solid : solids)
        {
            SCOPED_TRACE(solid.name);
            const auto found = meshes.find(solid.brep.Get());
            ASSERT_NE(found, meshes.end());
            const Mesh& mesh = found->second->GetMesh();
            EXPECT_EQ(OpenEdges(mesh), 0);
            EXPECT_EQ(BadNormals(mesh), 0);
            EXPECT_EQ(FoldedFlatTriangles(mesh), 0);
            std::vector<Key> positions = SortedPositions(mesh);
            const auto [first, added] = firstRun.emplace(solid.brep.Get(), positions);
            if (added)
            {
                const ChordRatio worst = WorstChordRatio(mesh, solid.faces, params.srfAngleDegrees);
                EXPECT_LE(worst.ratio, 1.0) << worst.where;
            }
            else
            {
                EXPECT_EQ(positions, first->second);
            }
        }
    }
}

TEST(ExportTessellateFace, FaceAcrossTheSeamIsMeshedWhole)
{
    // A quarter of a cylinder of radius 2 and height 3 from 7π/4 to 9π/4: its
    // parameters run past the surface's seam at 2π.
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(cylinder, 7 * M_PI / 4, 9 * M_PI / 4, 0, 3).Face();
    std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), face, 0.001));
    ASSERT_NE(brep, nullptr);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    ASSERT_EQ(faces.GetSize(), 1u);
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep.get(), edgeMap);
    TessFaceMap faceMap;
    TessFaceData& data = faceMap[faces[0]];
    data.face = faces[0];
    Mesh& mesh = data.mesh;
    ExportTessellateFace(faces[0], false, false, ExportTessParams(), edgeMap, mesh);
    // The shared points of the arcs take the face's parameters over the whole
    // quarter: distinct along u, none pressed onto the domain's end at the seam.
    for (auto& [edge, record] : edgeMap)
    {
        PrepareEdge(record, faceMap, 10, 0, 20);
        const std::vector<BasePoint2D<double>>& uvs = record.uvs[0];
        if (uvs.size() < 3 || uvs.front().x == uvs.back().x)
            continue;
        for (size_t i = 1; i < uvs.size(); ++i)
            EXPECT_GT(std::abs(uvs[i].x - uvs[i - 1].x), 1e-6) << i;
    }
    ConvertToTriangles(faces[0], mesh, false, false, false, false);
    // The triangles span the whole quarter (about the arc's length π times the
    // height) and stay within the sag of a 10-degree arc of the cylinder.
    double area = 0, sag = 0;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
    {
        const BasePoint3D<double>& a = mesh.positions[mesh.triangles[t].v[0]];
        const BasePoint3D<double>& b = mesh.positions[mesh.triangles[t].v[1]];
        const BasePoint3D<double>& c = mesh.positions[mesh.triangles[t].v[2]];
        area += 0.5 * (b - a).Cross(c - a).Length();
        const BasePoint3D<double> centroid = (a + b + c) * (1.0 / 3);
        sag = std::max(sag, 2 - std::hypot(centroid.x, centroid.y));
    }
    EXPECT_NEAR(area, 3 * M_PI, 0.01 * 3 * M_PI);
    EXPECT_LE(sag, 2 * (1 - std::cos(5 * M_PI / 180)));
}

TEST(ExportTessellateFace, TrimsWindingTwiceRoundGetACopyOfBothTurns)
{
    // Trims winding almost twice round a cylinder (a thread's helical edges on
    // its neck) are meshed over a copy of the surface repeated for both turns.
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(cylinder, 0, 2 * M_PI, 0, 3).Face();
    std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), face, 0.001));
    ASSERT_NE(brep, nullptr);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    ASSERT_EQ(faces.GetSize(), 1u);
    const auto* surface = static_cast<const IwBSplineSurface*>(faces[0]->GetSurface());
    const IwExtent2d trims{{0.1, 4 * M_PI - 0.2}, {0, 3}};
    const std::unique_ptr<IwBSplineSurface> extended = ExtendAcrossSeam(surface, trims);
    ASSERT_NE(extended, nullptr);
    const IwExtent2d domain = extended->GetNaturalUVDomain();
    EXPECT_LE(domain.u.min, trims.u.min + 1e-9);
    EXPECT_GE(domain.u.max, trims.u.max - 1e-9);
    for (const double u : {1.0, 3.0, 5.0})
    {
        IwPoint3d first, second;
        extended->EvaluatePoint({u, 1.5}, first);
        extended->EvaluatePoint({u + 2 * M_PI, 1.5}, second);
        EXPECT_NEAR(std::hypot(first.x, first.y), 2, 1e-6) << u;
        EXPECT_LT(first.DistanceBetween(second), 1e-9) << u;
    }
}

// A damaged object stream once gave trims 1e228 periods away, whose count of copies overflowed a long.
TEST(ExportTessellateFace, AbsurdOrNonFiniteTrimsAreNoSeamToExtendAcross)
{
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(cylinder, 0, 2 * M_PI, 0, 3).Face();
    std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), face, 0.001));
    ASSERT_NE(brep, nullptr);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    const auto* surface = static_cast<const IwBSplineSurface*>(faces[0]->GetSurface());
    const double inf = std::numeric_limits<double>::infinity();
    for (const IwExtent1d u : {IwExtent1d{0.1, 2e228}, IwExtent1d{-2e228, 1}, IwExtent1d{0.1, inf},
                               IwExtent1d{std::nan(""), 1}, IwExtent1d{1e6, 1e6 + 1}})
        EXPECT_EQ(ExtendAcrossSeam(surface, {u, {0, 3}}), nullptr) << u.min << " " << u.max;
}

TEST_F(MeshExportPool, BuiltSolidsAreClosedAndAccurate)
{
    ExpectClosedAndAccurate(occt_solids::BuiltSolids());
}

TEST_F(MeshExportPool, BuiltSolidsAtAFineAngleAreClosedAndAccurate)
{
    ExpectClosedAndAccurate(occt_solids::BuiltSolids(), 3);
}

// Their cut edges run along cell borders for part of their way.
TEST_F(MeshExportPool, BlockCutSolidsAreClosedAndAccurate)
{
    for (double angle : {10.0, 3.0})
    {
        SCOPED_TRACE(angle);
        ExpectClosedAndAccurate(occt_solids::BlockCutSolids(), angle);
    }
}

// Faces the document split at creases share their corners and the points
// along their shared edges with each other and with their flat neighbours.
TEST_F(MeshExportPool, CreaseSplitFacesAreClosedAndAccurate)
{
    for (double angle : {10.0, 3.0})
    {
        SCOPED_TRACE(angle);
        ExpectClosedAndAccurate(occt_solids::CreasedSolids(), angle);
    }
}

// Solids as another program's IGES file brings them: written by OCCT as IGES
// B-rep entities and read back by its IGES reader, as the model files are.
TEST_F(MeshExportPool, SolidsReadFromIgesAreClosedAndAccurate)
{
    std::vector<occt_solids::NamedShape> written = occt_solids::BuiltSolids();
    const std::vector<occt_solids::NamedShape> creased = occt_solids::CreasedSolids();
    written.insert(written.end(), creased.begin(), creased.end());
    IGESControl_Controller::Init();
    IGESControl_Writer writer("MM", 1);
    for (const occt_solids::NamedShape& solid : written)
        ASSERT_TRUE(writer.AddShape(solid.second)) << solid.first;
    writer.ComputeModel();
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "export-solids.igs";
    ASSERT_TRUE(writer.Write(file.c_str()));
    const std::vector<occt_solids::NamedShape> read = occt_solids::ModelSolids(file, "export-solids.igs");
    std::filesystem::remove(file);
    ASSERT_EQ(read.size(), written.size());
    ExpectClosedAndAccurate(read);
}

// Fifty exports on eight threads, the solids queued in a seeded shuffle each
// time so that threads meet the faces in ever other orders, give every solid
// the triangles the one-thread export gives it.
TEST_F(MeshExportPool, BuiltSolidsMeshAlikeInEveryRunOnEightThreads)
{
    std::vector<occt_solids::NamedShape> shapes = occt_solids::BuiltSolids();
    for (const std::vector<occt_solids::NamedShape>& more :
         {occt_solids::BlockCutSolids(), occt_solids::CreasedSolids()})
        shapes.insert(shapes.end(), more.begin(), more.end());
    std::vector<CRefPtr<BRep>> breps;
    for (const occt_solids::NamedShape& shape : shapes)
    {
        breps.push_back(Convert(shape).brep);
        ASSERT_TRUE(breps.back()) << shape.first;
    }
    std::map<const BRep*, std::vector<TriangleKey>> alone;
    std::mt19937 shuffle(60);
    for (int run = 0; run <= 50; ++run)
    {
        SCOPED_TRACE(run);
        if (run <= 1)
            RestartPool(run == 0 ? 1 : 8);
        std::shuffle(breps.begin(), breps.end(), shuffle);
        TestNotify notify;
        Export(notify, {breps.begin(), breps.end()}, {});
        ASSERT_EQ(notify.meshes.size(), breps.size());
        for (const CRefPtr<MeshObject>& object : notify.meshes)
        {
            std::vector<TriangleKey> triangles = SortedTriangles(object->GetMesh());
            if (run == 0)
                alone[object->sourceBRep] = std::move(triangles);
            else
                EXPECT_TRUE(triangles == alone[object->sourceBRep]);
        }
    }
}

TEST_F(MeshExportPool, ArcsWithParametersPastThePeriodAreClosed)
{
    const TopoDS_Shape solid = occt_solids::HalfCylinderWithArcsPastThePeriod();
    ASSERT_TRUE(BRepCheck_Analyzer(solid).IsValid());
    ExpectClosedAndAccurate({{"half cylinder", solid}});
}

// A cylinder of radius 2 and height 3 whose top circle carries its curve in
// space over [−2π, 0], a period below both faces' curves on their surfaces
// (shiftCurve), or whose use on the top face runs over [2π, 4π], a period
// above its use on the side (otherwise). Solids read from files come with
// closed edges of both kinds.
occt_solids::NamedShape CylinderWithTopCircleAPeriodAway(bool shiftCurve)
{
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2, 3).Shape();
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdges;
    TopExp::MapShapesAndAncestors(cylinder, TopAbs_EDGE, TopAbs_FACE, facesOfEdges);
    BRep_Builder builder;
    for (int i = 1; i <= facesOfEdges.Extent(); ++i)
    {
        const TopoDS_Edge& edge = TopoDS::Edge(facesOfEdges.FindKey(i));
        double first = 0, last = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        if (curve.IsNull() || !curve->IsKind(STANDARD_TYPE(Geom_Circle)) ||
            std::abs(curve->Value(first).Z() - 3) > 1e-9)
            continue;
        if (shiftCurve)
        {
            builder.Range(edge, first - 2 * M_PI, last - 2 * M_PI, true);
            continue;
        }
        for (const TopoDS_Shape& face : facesOfEdges.FindFromIndex(i))
        {
            if (BRep_Tool::Surface(TopoDS::Face(face))->IsKind(STANDARD_TYPE(Geom_Plane)))
                builder.Range(edge, TopoDS::Face(face), first + 2 * M_PI, last + 2 * M_PI);
        }
    }
    return {shiftCurve ? "cylinder, top circle's curve a period below its trims"
                       : "cylinder, top circle's trims a period apart",
            cylinder};
}

TEST_F(MeshExportPool, ClosedEdgeWithTrimsAPeriodAwayIsShared)
{
    for (const bool shiftCurve : {true, false})
    {
        const occt_solids::NamedShape solid = CylinderWithTopCircleAPeriodAway(shiftCurve);
        SCOPED_TRACE(solid.first);
        ExpectClosedAndAccurate({solid});
    }
}

// A model file's name as a test name.
std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

// One test per model file of the shared models folder.
class ModelSolidExport : public MeshExportPool, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(ModelSolidExport, IsClosedAndAccurate)
{
    const std::vector<occt_solids::NamedShape> solids = occt_solids::ModelSolids(GetParam());
    if (solids.empty())
        GTEST_SKIP() << "no closed solid";
    ExpectClosedAndAccurate(solids);
}

// A fine angle puts a face's cuts close to the ends of its edges, where the
// two faces' points along an edge must still pair up (Ball's sheared faces,
// bottle's spline edges). Every model but Motor-c, whose 17 solids take long.
class FineAngleModelSolidExport : public ModelSolidExport
{
};

TEST_P(FineAngleModelSolidExport, IsClosedAndAccurate)
{
    const std::vector<occt_solids::NamedShape> solids = occt_solids::ModelSolids(GetParam());
    if (solids.empty())
        GTEST_SKIP() << "no closed solid";
    ExpectClosedAndAccurate(solids, 3);
}

INSTANTIATE_TEST_SUITE_P(Models, FineAngleModelSolidExport,
                         ::testing::Values("Ball.brep", "bottle.brep", "CrankArm.brep", "MODERN_Chair_1.brep",
                                           "MODERN_Exhaust_1.brep", "mal_vis.brep", "Pump_Nut.brep",
                                           "screw.step", "solid.brep", "wedge_ok.brep"),
                         TestName);

INSTANTIATE_TEST_SUITE_P(Models, ModelSolidExport, ::testing::ValuesIn(occt_solids::ModelFiles()),
                         TestName);
// Without the models folder there is nothing to instantiate.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ModelSolidExport);
} // namespace
