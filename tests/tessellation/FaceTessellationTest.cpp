#include "OcctSolids.h"

#include "kernel/KernelContext.h"
#include "objects/DisplayTessellation.h"
#include "tessellation/AlignedVertices.h"
#include "tessellation/FaceTessellation.h"
#include "tessellation/PolygonTriangulation.h"
#include "tessellation/PrepareEdge.h"
#include "tessellation/SeamExtension.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwMerge.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/IwParallel.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom_BSplineSurface.hxx>
#include <ShapeFix_Face.hxx>
#include <TopTools_ListOfShape.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

namespace
{
using Key = std::tuple<double, double, double>;

double DistanceToSegment(const BasePoint3D<double>& p, const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    const BasePoint3D<double> ab = b - a;
    const double t = std::clamp((p - a).Dot(ab) / ab.LengthSq(), 0.0, 1.0);
    return (a + ab * t).DistanceTo(p);
}

// Face meshes of one solid welded by exact position: the number of mesh edges
// used once that no other such edge covers (a gap; a T-junction where a cell
// border meets an edge is covered by the other face's longer edge), and the
// triangle count. overused: mesh edges of more than two triangles.
std::pair<int, size_t> OpenEdges(const std::vector<Mesh>& meshes, int& overused)
{
    std::map<Key, uint32_t> welded;
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    size_t triangles = 0;
    for (const Mesh& mesh : meshes)
    {
        std::vector<uint32_t> ids(mesh.vertexCount);
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        {
            const BasePoint3D<double>& p = mesh.positions[v];
            // Points that differ by rounding only (the corners of cells at a pole) are one.
            const auto q = [](double x) { return std::round(x * 1e9) / 1e9; };
            ids[v] = welded.emplace(Key{q(p.x), q(p.y), q(p.z)}, uint32_t(welded.size())).first->second;
        }
        for (uint32_t t = 0; t < mesh.triangleCount; ++t)
        {
            const LTriFace& tri = mesh.triangles[t];
            const uint32_t w[3] = {ids[tri.v[0]], ids[tri.v[1]], ids[tri.v[2]]};
            if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0])
            {
                // Collapsed at a pole.
                continue;
            }
            for (int k = 0; k < 3; ++k)
            {
                ++edges[{std::min(w[k], w[(k + 1) % 3]), std::max(w[k], w[(k + 1) % 3])}];
            }
            ++triangles;
        }
    }
    std::vector<BasePoint3D<double>> positions(welded.size());
    for (const auto& [key, id] : welded)
    {
        positions[id] = {std::get<0>(key), std::get<1>(key), std::get<2>(key)};
    }
    std::vector<std::pair<uint32_t, uint32_t>> single;
    int open = 0;
    overused = 0;
    for (const auto& [edge, uses] : edges)
    {
        if (uses == 1)
            single.push_back(edge);
        else if (uses != 2)
            ++overused;
    }
    for (const auto& [a, b] : single)
    {
        const BasePoint3D<double> mid = (positions[a] + positions[b]) * 0.5;
        bool covered = false;
        for (const auto& [c, d] : single)
        {
            if ((c != a || d != b) && DistanceToSegment(mid, positions[c], positions[d]) < 1e-9)
            {
                covered = true;
                break;
            }
        }
        open += covered ? 0 : 1;
    }
    return {open, triangles};
}

// The same of the display meshes of every face of the solid sharing one edge map.
std::pair<int, size_t> OpenEdges(IwBrep* brep, int& overused, bool reversed = false)
{
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep, edgeMap);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    std::vector<Mesh> meshes(faces.GetSize());
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        DisplayTessellateFace(faces[i], reversed, MeshSettings{10, 10, false, true}, nullptr, edgeMap, meshes[i],
                              nullptr);
        EXPECT_GT(meshes[i].triangleCount, 0u);
    }
    return OpenEdges(meshes, overused);
}

TEST(DisplayTessellateFace, ClosedSolidsGiveClosedMeshes)
{
    const std::pair<const char*, std::function<IwStatus(IwPrimitiveCreation&)>> solids[] = {
        {"box", [](IwPrimitiveCreation& c) { return c.CreateBox(2, 3, 4, IwAxis2Placement()); }},
        {"cylinder", [](IwPrimitiveCreation& c) { return c.CreateCone(3, 1, 1, 0, 360, IwAxis2Placement()); }},
        {"sphere", [](IwPrimitiveCreation& c) { return c.CreateSphere(2, 0, 360, IwAxis2Placement()); }},
    };
    for (const auto& [name, make] : solids)
    {
        SCOPED_TRACE(name);
        int overused = 0;
        auto brep = std::make_unique<IwBrep>(*GetIwContext(), 0.001);
        IwPrimitiveCreation creation(brep->GetInfiniteRegion());
        ASSERT_EQ(make(creation), IW_SUCCESS);
        const auto [open, triangles] = OpenEdges(brep.get(), overused);
        EXPECT_GT(triangles, 0u);
        EXPECT_EQ(open, 0);
        // At a sphere's poles, where the cells' corners collapse onto the
        // pole's trim point, the two sides of the seam fold one sliver each.
        EXPECT_LE(overused, std::string(name) == "sphere" ? 2 : 0);
    }
}

// Cut edges that run along a cell border for part of their way, with the
// face on the far side of the border (the block-cut solids; the screw's end
// face against its thread). Points of such a run must go to the cell on the
// face's side; left in the cell they were walked in, they bounded nothing
// there, and the cell across meshed its side as one chord past them.
TEST(DisplayTessellateFace, TrimsAlongCellBordersLeaveNoGaps)
{
    std::vector<occt_solids::NamedShape> solids = occt_solids::BlockCutSolids();
    for (auto& solid : occt_solids::ModelSolids("screw.step"))
        solids.push_back(solid);
    for (const auto& [name, shape] : solids)
    {
        SCOPED_TRACE(name);
        std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), shape, 0.001));
        ASSERT_NE(brep, nullptr);
        int overused = 0;
        const auto [open, triangles] = OpenEdges(brep.get(), overused);
        EXPECT_GT(triangles, 0u);
        EXPECT_EQ(open, 0);
        EXPECT_EQ(overused, 0);
    }
}
} // namespace

namespace
{
// The export waves run in order on one thread: every face meshed into
// polygons, every edge's shared polyline, every face aligned and triangulated.
// Welded by exact position, the triangles must close the solid.
int ExportOpenEdges(IwBrep* brep, size_t& triangles, unsigned threads, std::vector<Key>* edgePoints);

// threads: the faces of the first wave are spread over that many threads.
// edgePoints receives the sorted positions of every face vertex that lies on
// a shared edge's polyline.
int ExportOpenEdges(const std::function<IwStatus(IwPrimitiveCreation&)>& make, size_t& triangles,
                    unsigned threads = 1, std::vector<Key>* edgePoints = nullptr)
{
    auto brep = std::make_unique<IwBrep>(*GetIwContext(), 0.001);
    IwPrimitiveCreation creation(brep->GetInfiniteRegion());
    EXPECT_EQ(make(creation), IW_SUCCESS);
    return ExportOpenEdges(brep.get(), triangles, threads, edgePoints);
}

int ExportOpenEdges(IwBrep* brep, size_t& triangles, unsigned threads, std::vector<Key>* edgePoints)
{
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep, edgeMap);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    ExportTessParams params;
    std::vector<bool> reversed, planar;
    CalculateTessFaceFlags(brep, faces, params, reversed, planar);
    TessFaceMap faceMap;
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        faceMap[faces[i]] = {faces[i], bool(reversed[i]), bool(planar[i]), i, {}, {}};
    }
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
    {
        workers.emplace_back(
            [&, t]
            {
                for (size_t i = t; i < faces.GetSize(); i += threads)
                {
                    TessFaceData& data = faceMap.at(faces[i]);
                    ExportTessellateFace(faces[i], data.reversed, data.planar, params, edgeMap, data.mesh);
                }
            });
    }
    for (std::thread& worker : workers)
    {
        worker.join();
    }
    for (const auto& [face, data] : faceMap)
    {
        EXPECT_GT(data.mesh.polygonCount, 0u);
    }
    for (auto& [edge, data] : edgeMap)
    {
        PrepareEdge(data, faceMap, params.trimAngleDegrees, params.avoidSmallerThan,
                    params.avoidSmallerThanRoughAngle);
    }
    std::map<Key, uint32_t> welded;
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    triangles = 0;
    for (auto& [face, data] : faceMap)
    {
        CreateAlignedVertices(face, data.reversed, data.planar, edgeMap, data.mesh);
        ConvertToTriangles(face, data.mesh, data.reversed, false, false, false);
        const Mesh& mesh = data.mesh;
        std::vector<uint32_t> ids(mesh.vertexCount);
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        {
            const BasePoint3D<double>& p = mesh.positions[v];
            ids[v] = welded.emplace(Key{p.x, p.y, p.z}, uint32_t(welded.size())).first->second;
        }
        for (uint32_t t = 0; t < mesh.triangleCount; ++t)
        {
            const LTriFace& tri = mesh.triangles[t];
            for (int k = 0; k < 3; ++k)
            {
                const uint32_t a = ids[tri.v[k]];
                const uint32_t b = ids[tri.v[(k + 1) % 3]];
                ++edges[{std::min(a, b), std::max(a, b)}];
            }
            ++triangles;
        }
    }
    int open = 0;
    for (const auto& [edge, uses] : edges)
    {
        open += uses != 2 ? 1 : 0;
    }
    if (edgePoints != nullptr)
    {
        for (const auto& [edge, data] : edgeMap)
        {
            for (const BasePoint3D<double>& p : data.points)
            {
                edgePoints->push_back({p.x, p.y, p.z});
            }
        }
        std::sort(edgePoints->begin(), edgePoints->end());
    }
    return open;
}

TEST(ExportTessellateFace, AlignedFacesCloseTheSolid)
{
    const std::pair<const char*, std::function<IwStatus(IwPrimitiveCreation&)>> solids[] = {
        {"box", [](IwPrimitiveCreation& c) { return c.CreateBox(2, 3, 4, IwAxis2Placement()); }},
        {"cylinder", [](IwPrimitiveCreation& c) { return c.CreateCone(3, 1, 1, 0, 360, IwAxis2Placement()); }},
        {"cone", [](IwPrimitiveCreation& c) { return c.CreateCone(3, 2, 0.5, 0, 360, IwAxis2Placement()); }},
        {"sphere", [](IwPrimitiveCreation& c) { return c.CreateSphere(2, 0, 360, IwAxis2Placement()); }},
    };
    for (const auto& [name, make] : solids)
    {
        SCOPED_TRACE(name);
        size_t triangles = 0;
        std::vector<Key> single, parallel;
        EXPECT_EQ(ExportOpenEdges(make, triangles, 1, &single), 0);
        EXPECT_GT(triangles, 0u);
        // Faces meshed on 8 threads claim the edges' slots in another order;
        // the mesh stays closed and the shared edge points are the same.
        size_t parallelTriangles = 0;
        EXPECT_EQ(ExportOpenEdges(make, parallelTriangles, 8, &parallel), 0);
        EXPECT_EQ(parallelTriangles, triangles);
        EXPECT_EQ(parallel, single);
    }
}
} // namespace

namespace
{
// A plate with three small round holes, each inside one cell of its faces.
std::unique_ptr<IwBrep> PlateWithHoles()
{
    auto plate = std::make_unique<IwBrep>(*GetIwContext(), 0.001);
    EXPECT_EQ(IwPrimitiveCreation(plate->GetInfiniteRegion()).CreateBox(10, 10, 1, IwAxis2Placement()), IW_SUCCESS);
    std::unique_ptr<IwBrep> current = std::move(plate);
    for (double x : {2.0, 5.0, 8.0})
    {
        auto pin = std::make_unique<IwBrep>(*GetIwContext(), 0.001);
        const IwAxis2Placement frame({x, 3, -1}, {1, 0, 0}, {0, 1, 0});
        EXPECT_EQ(IwPrimitiveCreation(pin->GetInfiniteRegion()).CreateCone(3, 0.3, 0.3, 0, 360, frame), IW_SUCCESS);
        IwBrep* result = nullptr;
        EXPECT_EQ(IwMerge(*GetIwContext(), current.get(), pin.get(), 0.001, 0.01).ManifoldBoolean(2, result),
                  IW_SUCCESS);
        current.reset(result);
    }
    return current;
}

TEST(ExportTessellateFace, SmallHolesSplitTheirCell)
{
    std::unique_ptr<IwBrep> plate = PlateWithHoles();
    ASSERT_NE(plate, nullptr);
    size_t triangles = 0;
    EXPECT_EQ(ExportOpenEdges(plate.get(), triangles, 1, nullptr), 0);
    EXPECT_GT(triangles, 0u);
}

// The farthest any vertex of the solid's export mesh (as meshed, and once
// aligned and triangulated) lies from the point of the face's own surface at
// the vertex's parameters, mapped from the unit square over the mesh domain.
double FarthestFromItsSurfacePoint(IwBrep* brep, double angleDegrees)
{
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep, edgeMap);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    ExportTessParams params;
    params.trimAngleDegrees = params.srfAngleDegrees = angleDegrees;
    std::vector<bool> reversed, planar;
    CalculateTessFaceFlags(brep, faces, params, reversed, planar);
    TessFaceMap faceMap;
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        TessFaceData& data = faceMap[faces[i]];
        data = {faces[i], bool(reversed[i]), bool(planar[i]), i, {}, {}};
        ExportTessellateFace(faces[i], data.reversed, data.planar, params, edgeMap, data.mesh, &data.meshDomain);
    }
    for (auto& [edge, data] : edgeMap)
    {
        PrepareEdge(data, faceMap, params.trimAngleDegrees, params.avoidSmallerThan,
                    params.avoidSmallerThanRoughAngle);
    }
    double farthest = 0;
    const auto measure = [&farthest](IwFace* face, const Mesh& mesh, const IwExtent2d& domain)
    {
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        {
            const BasePoint2D<double>& uv = mesh.texturePoints[v];
            const IwPoint2d at{domain.u.min + uv.x * (domain.u.max - domain.u.min),
                               domain.v.min + uv.y * (domain.v.max - domain.v.min)};
            IwPoint3d q;
            EXPECT_EQ(face->GetSurface()->EvaluatePoint(at, q), IW_SUCCESS);
            const BasePoint3D<double>& p = mesh.positions[v];
            farthest = std::max(farthest, std::hypot(p.x - q.x, p.y - q.y, p.z - q.z));
        }
    };
    for (auto& [face, data] : faceMap)
    {
        EXPECT_TRUE(data.meshDomain.has_value());
        if (!data.meshDomain)
            continue;
        measure(face, data.mesh, *data.meshDomain);
        CreateAlignedVertices(face, data.reversed, data.planar, edgeMap, data.mesh, data.meshDomain, false);
        ConvertToTriangles(face, data.mesh, data.reversed, false, false, false);
        EXPECT_GT(data.mesh.triangleCount, 0u);
        measure(face, data.mesh, *data.meshDomain);
    }
    return farthest;
}

// Cells are cut from the B-spline form of a cylinder, cone or sphere, whose
// rational arcs do not run with the angle the trims are given in; a cell
// vertex placed on that form lies up to a few hundredths away along the
// surface and folds the triangles it shares with trim points.
TEST(ExportTessellateFace, VerticesOfExactSurfacesLieAtTheirParameters)
{
    const std::pair<const char*, std::function<IwStatus(IwPrimitiveCreation&)>> solids[] = {
        {"cylinder", [](IwPrimitiveCreation& c) { return c.CreateCone(3, 1, 1, 0, 360, IwAxis2Placement()); }},
        {"cone", [](IwPrimitiveCreation& c) { return c.CreateCone(3, 2, 0.5, 0, 360, IwAxis2Placement()); }},
        {"sphere", [](IwPrimitiveCreation& c) { return c.CreateSphere(2, 0, 360, IwAxis2Placement()); }},
    };
    for (const auto& [name, make] : solids)
    {
        for (double angle : {10.0, 3.0})
        {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(angle) + " degrees");
            auto brep = std::make_unique<IwBrep>(*GetIwContext(), 0.001);
            IwPrimitiveCreation creation(brep->GetInfiniteRegion());
            ASSERT_EQ(make(creation), IW_SUCCESS);
            // Cell crossings of a trim lie on the chord between its samples,
            // within far less than the model tolerance of the surface.
            EXPECT_LT(FarthestFromItsSurfacePoint(brep.get(), angle), 0.001);
        }
    }
}

// The ball of the shared models: spheres and spline patches whose cells
// folded where they met the trims.
TEST(ExportTessellateFace, ModelBallVerticesLieAtTheirParameters)
{
    const std::vector<occt_solids::NamedShape> solids = occt_solids::ModelSolids("Ball.brep");
    if (solids.empty())
        GTEST_SKIP() << "no Ball.brep in " << occt_solids::ModelsFolder();
    for (const auto& [name, shape] : solids)
    {
        std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), shape, 0.001));
        ASSERT_NE(brep, nullptr) << name;
        for (double angle : {10.0, 3.0})
        {
            SCOPED_TRACE(name + " at " + std::to_string(angle) + " degrees");
            EXPECT_LT(FarthestFromItsSurfacePoint(brep.get(), angle), 0.001);
        }
    }
}

// Triangles whose winding faces against the normals of all three of their
// vertices: the mesh shows its back there.
int FoldedTriangles(const Mesh& mesh)
{
    int folded = 0;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
    {
        const uint32_t* v = mesh.triangles[t].v;
        const BasePoint3D<double>& a = mesh.positions[v[0]];
        const BasePoint3D<double> facing = (mesh.positions[v[1]] - a).Cross(mesh.positions[v[2]] - a);
        int against = 0;
        for (int k = 0; k < 3; ++k)
            against += facing.Dot(mesh.normals[v[k]]) < 0 ? 1 : 0;
        folded += against == 3 ? 1 : 0;
    }
    return folded;
}

// Meshes every face of the B-rep for display, sharing one edge map, and
// hands each face's mesh to visit(index, face, mesh).
template <typename Visit> void ForEachDisplayMesh(IwBrep* brep, Visit visit, const MeshSettings& settings = {})
{
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep, edgeMap);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        Mesh mesh;
        DisplayTessellateFace(faces[i], false, settings, nullptr, edgeMap, mesh, nullptr);
        visit(i, faces[i], mesh);
    }
}

// Every display face of the solids has no triangle turned against its
// vertex normals.
void ExpectDisplayMeshesDoNotFold(const std::vector<occt_solids::NamedShape>& solids)
{
    for (const auto& [name, shape] : solids)
    {
        std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), shape, 0.001));
        ASSERT_NE(brep, nullptr) << name;
        ForEachDisplayMesh(brep.get(), [&name = name](size_t i, IwFace*, const Mesh& mesh)
                           { EXPECT_EQ(FoldedTriangles(mesh), 0) << name << " face " << i; });
    }
}

// Trimmed cells are ear-clipped by the triangles' shape in space. Fillets
// whose cells are long and narrow, with a trim arc along one side (the ball's
// rims, the crank arm's bosses), and a patch whose trims curve against the
// shear of its parameters (the ball's top) fold unless the clipping sees the
// cell corners where they lie and keeps away from ears that show their back.
TEST(DisplayTessellateFace, TrimmedCellsOfModelFilletsDoNotFold)
{
    std::vector<occt_solids::NamedShape> solids = occt_solids::ModelSolids("Ball.brep");
    for (auto& solid : occt_solids::ModelSolids("CrankArm.brep"))
        solids.push_back(solid);
    if (solids.empty())
        GTEST_SKIP() << "no Ball.brep or CrankArm.brep in " << occt_solids::ModelsFolder();
    ExpectDisplayMeshesDoNotFold(solids);
}

// The nut's washer face is a torus whose rings are long and gently bent while
// its cross section bends sharply. When a cell's rings turned too far it was
// cut across them as often as along them, which left cells thinner than the
// bulge of their long sides; fanned around their centre next to finer
// neighbours, they folded.
TEST(DisplayTessellateFace, ThinCellsOfTheModelNutDoNotFold)
{
    const std::vector<occt_solids::NamedShape> solids = occt_solids::ModelSolids("Pump_Nut.brep");
    if (solids.empty())
        GTEST_SKIP() << "no Pump_Nut.brep in " << occt_solids::ModelsFolder();
    ExpectDisplayMeshesDoNotFold(solids);
}

namespace
{
// Five cylinders overlapping in a row, united as the boolean benchmark unites fifty.
TopoDS_Shape UnionOfCylinders()
{
    TopTools_ListOfShape arguments, tools;
    for (int i = 0; i < 5; ++i)
    {
        const gp_Ax2 axis(gp_Pnt(0.7 * i, 0.1 * (i % 3), 0), gp_Dir(0, 0, 1));
        (i == 0 ? arguments : tools).Append(BRepPrimAPI_MakeCylinder(axis, 0.5, 2 + 0.01 * i).Shape());
    }
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(arguments);
    fuse.SetTools(tools);
    fuse.Build();
    return fuse.Shape();
}

// A model's solids, each with a cylinder through it off its middle, as the boolean benchmark cuts them.
std::vector<occt_solids::NamedShape> ModelCuts(const char* file)
{
    std::vector<occt_solids::NamedShape> cuts;
    for (const auto& [name, solid] : occt_solids::ModelSolids(file))
    {
        Bnd_Box bounds;
        BRepBndLib::Add(solid, bounds);
        double x0, y0, z0, x1, y1, z1;
        bounds.Get(x0, y0, z0, x1, y1, z1);
        const double size = std::max({x1 - x0, y1 - y0, z1 - z0});
        const gp_Ax2 axis(gp_Pnt((x0 + x1) / 2 + 0.07 * size, (y0 + y1) / 2 + 0.03 * size, z0 - size),
                          gp_Dir(0, 0, 1));
        cuts.emplace_back(name + " cut",
                          BRepAlgoAPI_Cut(solid, BRepPrimAPI_MakeCylinder(axis, 0.13 * size, 3 * size).Shape()).Shape());
    }
    return cuts;
}

// The largest angle, in degrees, between the normals at two vertices of one triangle.
double WidestTriangleAngle(const Mesh& mesh)
{
    double smallestCos = 1;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
        for (int k = 0; k < 3; ++k)
            smallestCos = std::min(smallestCos, mesh.normals[mesh.triangles[t].v[k]].Dot(
                                                    mesh.normals[mesh.triangles[t].v[(k + 1) % 3]]));
    return std::acos(std::clamp(smallestCos, -1.0, 1.0)) * 180 / M_PI;
}

// Whether two meshes have the same points, normals, texture points and triangles, bit for bit.
bool SameMesh(const Mesh& a, const Mesh& b)
{
    const auto same = [](const auto* x, const auto* y, size_t count)
    { return count == 0 || std::memcmp(x, y, count * sizeof(*x)) == 0; };
    return a.vertexCount == b.vertexCount && a.triangleCount == b.triangleCount &&
           same(a.positions.get(), b.positions.get(), a.vertexCount) &&
           same(a.normals.get(), b.normals.get(), a.vertexCount) &&
           same(a.texturePoints.get(), b.texturePoints.get(), a.vertexCount) &&
           same(a.triangles.get(), b.triangles.get(), a.triangleCount);
}

// The volume the triangles enclose: positive when they face out of it.
double EnclosedVolume(const std::vector<Mesh>& meshes)
{
    double volume = 0;
    for (const Mesh& mesh : meshes)
        for (uint32_t t = 0; t < mesh.triangleCount; ++t)
        {
            const uint32_t* v = mesh.triangles[t].v;
            volume += mesh.positions[v[0]].Dot(mesh.positions[v[1]].Cross(mesh.positions[v[2]])) / 6;
        }
    return volume;
}
} // namespace

// Boolean results meshed for display as the document meshes them (each face turned to look out of the
// solid): the meshes close the solid and face out of it, enclosing its volume to within the chords' sag,
// no triangle is folded and none spans much more than the display angle between its vertex normals.
// Cells of faces that turn one way only (the holes' and cylinders' faces) are cut in columns across their
// turning, with trims along and across them; where two edges' ends meet a hair apart in such a column,
// the clipping of its region must not stop short of the rest of it.
TEST(DisplayTessellateFace, BooleanResultsMeshClosedOutwardAndWithinTheAngle)
{
    struct Result
    {
        std::string name;
        TopoDS_Shape shape;
        // Where a cell border crosses a trim in one face only, the crossing lies on that face's surface, a
        // hair off the chord of the face across: the crank arm's second solid shows one such crack.
        int cracks = 0;
    };
    std::vector<Result> results{{"plate with 50 holes", occt_solids::PlateWith50Holes()},
                                {"sphere and cylinder", occt_solids::SphereAndCylinder()},
                                {"union of cylinders", UnionOfCylinders()}};
    for (auto& [name, shape] : ModelCuts("CrankArm.brep"))
        results.push_back({name, shape, name == "CrankArm.brep #2 cut" ? 1 : 0});
    for (const Result& result : results)
    {
        SCOPED_TRACE(result.name);
        std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), result.shape, 0.001));
        ASSERT_NE(brep, nullptr);
        IwTArray<IwFace*> faces;
        brep->GetFaces(faces);
        std::vector<Mesh> meshes(faces.GetSize());
        DisplayTessellateFaces(brep.get(), &faces[0], faces.GetSize(), meshes.data());
        int overused = 0;
        EXPECT_LE(OpenEdges(meshes, overused).first, result.cracks);
        EXPECT_EQ(overused, 0);
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            EXPECT_GT(meshes[i].triangleCount, 0u) << "face " << i;
            EXPECT_EQ(FoldedTriangles(meshes[i]), 0) << "face " << i;
            EXPECT_LE(WidestTriangleAngle(meshes[i]), 12) << "face " << i;
        }
        GProp_GProps props;
        BRepGProp::VolumeProperties(result.shape, props);
        EXPECT_NEAR(EnclosedVolume(meshes), props.Mass(), 0.005 * props.Mass());
        // The command meshes its result on the machine's cores: every face as on one thread.
        std::vector<Mesh> spread(faces.GetSize());
        IwSetThreadParallelism(4);
        DisplayTessellateFaces(brep.get(), &faces[0], faces.GetSize(), spread.data());
        IwSetThreadParallelism(1);
        for (size_t i = 0; i < meshes.size(); ++i)
            EXPECT_TRUE(SameMesh(spread[i], meshes[i])) << "face " << i;
    }
}

// The nut's chamfer cones are cut by the flats of its hexagon: in space the
// cuts are nearly straight, so few samples follow them, but on the cone's
// parameters they bend strongly. Straight parameter steps between those
// samples strayed from the cuts by a quarter of a unit, so the trim points
// made on cell borders lay that far from their surface point, past the cell
// corners beside them, and the cells folded.
TEST(DisplayTessellateFace, ModelNutVerticesLieAtTheirParameters)
{
    const std::vector<occt_solids::NamedShape> solids = occt_solids::ModelSolids("Pump_Nut.brep");
    if (solids.empty())
        GTEST_SKIP() << "no Pump_Nut.brep in " << occt_solids::ModelsFolder();
    std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), solids.front().second, 0.001));
    ASSERT_NE(brep, nullptr);
    ForEachDisplayMesh(brep.get(),
                       [](size_t i, IwFace* face, const Mesh& mesh)
                       {
                           IwExtent2d domain;
                           ASSERT_TRUE(GetFaceMeshDomain(face, domain));
                           double farthest = 0;
                           for (uint32_t v = 0; v < mesh.vertexCount; ++v)
                           {
                               const BasePoint2D<double>& uv = mesh.texturePoints[v];
                               IwPoint3d q;
                               face->GetSurface()->EvaluatePoint({domain.u.min + uv.x * domain.u.GetLength(),
                                                                  domain.v.min + uv.y * domain.v.GetLength()},
                                                                 q);
                               farthest = std::max(farthest, mesh.positions[v].DistanceTo({q.x, q.y, q.z}));
                           }
                           // Crossings lie on the chord between trim samples: at the
                           // display angle a few hundredths from the surface on this part.
                           EXPECT_LT(farthest, 0.05) << "face " << i;
                       });
}

// A bicubic sheet of n x n poles ((n - 3) x (n - 3) cells in its initial grid) waving both ways.
Handle(Geom_BSplineSurface) WavySheet(int n)
{
    TColgp_Array2OfPnt poles(1, n, 1, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            poles(i, j) = gp_Pnt(i, j, 2 * std::sin(0.9 * i) * std::cos(0.7 * j));
    TColStd_Array1OfReal knots(1, n - 2);
    TColStd_Array1OfInteger multiplicities(1, n - 2);
    for (int k = 1; k <= n - 2; ++k)
    {
        knots(k) = k - 1;
        multiplicities(k) = k == 1 || k == n - 2 ? 4 : 1;
    }
    return new Geom_BSplineSurface(poles, knots, knots, multiplicities, multiplicities, 3, 3);
}

// The wavy sheet of 24 x 24 poles (441 cells) with a round hole: a face whose cells are cut deep in every
// part of its grid.
TopoDS_Shape WavySheetWithHole()
{
    const Handle(Geom_BSplineSurface) sheet = WavySheet(24);
    const Handle(Geom2d_Circle) circle = new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(10.5, 10.5), gp_Dir2d(1, 0)), 4);
    const TopoDS_Edge rim = BRepBuilderAPI_MakeEdge(circle, sheet).Edge();
    BRepLib::BuildCurves3d(rim);
    BRepBuilderAPI_MakeFace face(sheet, 1e-7);
    face.Add(TopoDS::Wire(BRepBuilderAPI_MakeWire(rim).Wire().Reversed()));
    ShapeFix_Face fix(face.Face());
    fix.Perform();
    return fix.Face();
}

// Every display mesh's points, normals, texture points and triangles, face by face, as bytes.
std::vector<std::vector<uint8_t>> DisplayMeshBytes(IwBrep* brep, const MeshSettings& settings = {})
{
    std::vector<std::vector<uint8_t>> faces;
    ForEachDisplayMesh(brep,
                       [&](size_t, IwFace*, const Mesh& mesh)
                       {
                           std::vector<uint8_t>& bytes = faces.emplace_back();
                           const auto add = [&bytes](const auto* data, size_t count)
                           {
                               const auto* b = reinterpret_cast<const uint8_t*>(data);
                               bytes.insert(bytes.end(), b, b + count * sizeof(*data));
                           };
                           add(mesh.positions.get(), mesh.vertexCount);
                           add(mesh.normals.get(), mesh.vertexCount);
                           add(mesh.texturePoints.get(), mesh.vertexCount);
                           add(mesh.triangles.get(), mesh.triangleCount);
                       },
                       settings);
    return faces;
}

// A face's cells refined on four threads are cut as on one, so every face's mesh is the same, byte
// for byte: the wavy sheet, and the fillets of the ball and the crank arm.
TEST(DisplayTessellateFace, CellsRefinedOnFourThreadsMeshAsOnOne)
{
    std::vector<occt_solids::NamedShape> shapes{{"wavy sheet", WavySheetWithHole()}};
    for (const char* model : {"Ball.brep", "CrankArm.brep"})
        for (auto& solid : occt_solids::ModelSolids(model))
            shapes.push_back(solid);
    for (const auto& [name, shape] : shapes)
    {
        std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), shape, 0.001));
        ASSERT_NE(brep, nullptr) << name;
        const std::vector<std::vector<uint8_t>> alone = DisplayMeshBytes(brep.get());
        IwSetThreadParallelism(4);
        const std::vector<std::vector<uint8_t>> spread = DisplayMeshBytes(brep.get());
        IwSetThreadParallelism(1);
        ASSERT_EQ(spread.size(), alone.size()) << name;
        for (size_t i = 0; i < alone.size(); ++i)
        {
            EXPECT_FALSE(alone[i].empty()) << name << " face " << i;
            EXPECT_TRUE(spread[i] == alone[i]) << name << " face " << i;
        }
    }
}

// At the finest surface angle the sheet's cells are cut down to the depth limit, where a cut's two
// halves become leaves without further tests; those the workers plan still mesh as on one thread.
TEST(DisplayTessellateFace, CellsCutToTheDepthLimitOnFourThreadsMeshAsOnOne)
{
    // 8 x 8 cells: the fewest refined on several threads.
    const TopoDS_Face sheet = BRepBuilderAPI_MakeFace(WavySheet(11), 1e-7).Face();
    std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), sheet, 0.001));
    ASSERT_NE(brep, nullptr);
    MeshSettings finest;
    finest.srfAngleDegrees = 1;
    const std::vector<std::vector<uint8_t>> alone = DisplayMeshBytes(brep.get(), finest);
    IwSetThreadParallelism(4);
    const std::vector<std::vector<uint8_t>> spread = DisplayMeshBytes(brep.get(), finest);
    IwSetThreadParallelism(1);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_FALSE(alone[0].empty());
    EXPECT_TRUE(spread == alone);
}

TEST(DisplayTessellateFace, SmallHolesSplitTheirCell)
{
    std::unique_ptr<IwBrep> plate = PlateWithHoles();
    ASSERT_NE(plate, nullptr);
    int overused = 0;
    const auto [open, triangles] = OpenEdges(plate.get(), overused);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(overused, 0);
    EXPECT_GT(triangles, 0u);
}
} // namespace

namespace
{
TEST(DisplayTessellateFace, LoopPolylinesDoNotRepeatSharedVertices)
{
    // A box face alone: one loop of four straight edges, two points each.
    auto brep = std::make_unique<IwBrep>(*GetIwContext(), 0.001);
    ASSERT_EQ(IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateBox(2, 3, 4, IwAxis2Placement()), IW_SUCCESS);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep.get(), edgeMap);
    Mesh mesh;
    EdgePolylines_t polylines;
    DisplayTessellateFace(faces[0], false, MeshSettings{}, nullptr, edgeMap, mesh, &polylines);
    ASSERT_EQ(polylines.counts, (std::vector<uint64_t>{5}));
    ASSERT_EQ(polylines.points.size(), 5u);
    EXPECT_EQ(polylines.points.front(), polylines.points.back());
    for (size_t i = 1; i < polylines.points.size(); ++i)
    {
        EXPECT_NE(polylines.points[i], polylines.points[i - 1]);
    }
    // The loop starts at its first edge use's start.
    IwTArray<IwLoop*> loops;
    faces[0]->GetLoops(loops);
    IwTArray<IwEdgeuse*> uses;
    loops[0]->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
    const IwEdge* first = uses[0]->GetEdge();
    const IwVertex* start = uses[0]->GetOrientation() == IW_OT_SAME ? first->GetStartVertex() : first->GetEndVertex();
    EXPECT_EQ(polylines.points.front(),
              (BasePoint3D<double>{start->GetPoint().x, start->GetPoint().y, start->GetPoint().z}));
}
} // namespace
