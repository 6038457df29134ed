/*
 * Builds boundary representations from primitives, single surfaces and surface lists, then checks
 * what came out. Sizes are measured by converting the result to an OCCT shape, while the structure
 * is judged by topology checks and by counts of faces and edges, where shared edges prove that
 * faces were sewn. Surface supplies small B-spline nets with chosen folds, bumps or collapsed rows
 * for the splitting, tuning and tolerance tests. Surfaces handed to a creation function are not
 * deleted by the tests afterwards. The last test swaps a function in the global object services
 * and sets it back to null before it ends.
 */
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Face.h"
#include "objects/Primitives.h"

#include "FanTessellator.h"
#include "objects/BRep.h"
#include "objects/Face.h"
#include "objects/ObjectServices.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "kernel/NLibRecords.h"
#include "kernel/SurfaceUtilities.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>

namespace
{
constexpr double pi = std::numbers::pi;

struct Measures
{
    double volume = 0, area = 0;
};

// OCCT's properties assume density 1, so the two masses are volume and area. For open sheets the
// tests read just the area, as a volume means nothing there.
Measures Measure(const IwBrep& brep)
{
    const TopoDS_Shape shape = ToOcctShape(brep);
    GProp_GProps volume, area;
    BRepGProp::VolumeProperties(shape, volume);
    BRepGProp::SurfaceProperties(shape, area);
    return {volume.Mass(), area.Mass()};
}

std::size_t FaceCount(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    return faces.GetSize();
}

// A frame turned off the world axes, so that placement errors show.
BaseParamPlane<double> TiltedFrame()
{
    // The two vectors are perpendicular, since 1 * -1 + 1 * 1 + 0 * 1 = 0, and both are
    // normalised. Their cross product therefore completes a right-handed frame of unit axes.
    const BasePoint3D<double> x = BasePoint3D<double>{1, 1, 0}.Normalized();
    const BasePoint3D<double> y = BasePoint3D<double>{-1, 1, 1}.Normalized();
    return {{3, -1, 2}, x, y, x.Cross(y)};
}

// A clamped uniform B-spline surface over [0, 1]² with control point (i, j) at point(i, j).
template <class Point>
IwBSplineSurface* Surface(long nu, long nv, long degree, Point point)
{
    // The count in either direction must exceed the degree, because the knot formula divides by n
    // - degree. The result is a raw pointer that the caller has to delete or hand on.
    NLibSurface record;
    record.countU = nu;
    record.countV = nv;
    record.degreeU = record.degreeV = degree;
    const auto knots = [degree](long n) {
        std::vector<double> k(static_cast<std::size_t>(n + degree + 1));
        // Clamping the ramp makes the repeated end knots. Three points at degree 1 give 0, 0, 0.5,
        // 1, 1, and four at degree 3 give four zeros and four ones. The index is made signed
        // first, since an unsigned subtraction would wrap around for the first knots.
        for (std::size_t i = 0; i < k.size(); ++i)
            k[i] = std::clamp(double(long(i) - degree) / double(n - degree), 0.0, 1.0);
        return k;
    };
    record.knotsU = knots(nu);
    record.knotsV = knots(nv);
    // The u index runs fastest, so point (i, j) is number j * nu + i. The singularity test below
    // relies on this order when it reads points[nu] as the start of the second row.
    for (long j = 0; j < nv; ++j)
        for (long i = 0; i < nu; ++i)
        {
            const BasePoint3D<double> p = point(i, j);
            record.points.insert(record.points.end(), {p.x, p.y, p.z, 1.0});
        }
    return IwBSplineSurface::CreateFromRecord(*GetIwContext(), record);
}

// The frame is a parameter of make because a case is built in several placements, while its volume
// and area must not depend on them.
struct PrimitiveCase
{
    const char* name;
    std::function<IwBrep*(const BaseParamPlane<double>&)> make;
    double volume, area;
};

TEST(Primitives, AreValidClosedSolidsOfTheirClosedFormSize)
{
    // The slant height of the cone: radius 3 and height 4 give 5, so the area is 9π for the base
    // plus 15π for the side.
    const double cone = std::sqrt(3.0 * 3.0 + 4.0 * 4.0);
    const PrimitiveCase cases[] = {
        {"box", [](auto& f) { return CreateIwBox(f, 2, 3, 4); }, 24, 2 * (6 + 8 + 12)},
        {"sphere", [](auto& f) { return CreateIwSphere(f, 5); }, 4.0 / 3 * pi * 125, 4 * pi * 25},
        {"cylinder", [](auto& f) { return CreateIwCylinder(f, 2, 7); }, pi * 4 * 7, 2 * pi * 4 + 2 * pi * 2 * 7},
        {"cone", [](auto& f) { return CreateIwCone(f, 3, 4); }, pi * 9 * 4 / 3, pi * 9 + pi * 3 * cone},
    };
    // The default frame runs first; the tilted one then catches code that mixes up axes or forgets
    // the origin.
    for (const BaseParamPlane<double>& frame : {BaseParamPlane<double>{}, TiltedFrame()})
        for (const PrimitiveCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::unique_ptr<IwBrep> brep(c.make(frame));
            ASSERT_TRUE(brep);
            EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS);
            EXPECT_TRUE(brep->IsManifoldSolid());
            const Measures m = Measure(*brep);
            EXPECT_NEAR(m.volume, c.volume, 1e-9 * c.volume);
            EXPECT_NEAR(m.area, c.area, 1e-9 * c.area);
        }
}

TEST(Primitives, NegativeBoxSizesExtendTheOtherWay)
{
    std::unique_ptr<IwBrep> brep(CreateIwBox({}, -2, 3, 4));
    ASSERT_TRUE(brep);
    IwExtent3d box;
    ASSERT_EQ(brep->CalcBoundingBox(box), IW_SUCCESS);
    EXPECT_NEAR(box.min.x, -2, 1e-9);
    EXPECT_NEAR(box.max.x, 0, 1e-9);
    EXPECT_NEAR(box.min.y, 0, 1e-9);
    EXPECT_NEAR(box.max.y, 3, 1e-9);
    EXPECT_NEAR(box.min.z, 0, 1e-9);
    EXPECT_NEAR(box.max.z, 4, 1e-9);
    // The volume must stay positive: a box mirrored without turning its faces round would be
    // inside out and measure -24.
    EXPECT_NEAR(Measure(*brep).volume, 24, 24e-9);
}

TEST(Primitives, RefuseSizesTooSmallOrNotNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 5e-13 lies just under the smallest accepted size of 1e-12. NaN needs a case of its own
    // because it compares false with everything, so a plain test for being too small would let it
    // through. Negative sizes are refused here, unlike for boxes.
    for (double size : {5e-13, 0.0, -1.0, nan})
    {
        SCOPED_TRACE(size);
        EXPECT_EQ(CreateIwSphere({}, size), nullptr);
        EXPECT_EQ(CreateIwCylinder({}, size, 1), nullptr);
        EXPECT_EQ(CreateIwCylinder({}, 1, size), nullptr);
        EXPECT_EQ(CreateIwCone({}, size, 1), nullptr);
        EXPECT_EQ(CreateIwCone({}, 1, size), nullptr);
    }
    // The smallest accepted radius reaches the kernel; whatever it answers, no crash.
    std::unique_ptr<IwBrep> tiny(CreateIwSphere({}, 1e-12));
}

TEST(Primitives, ZeroSizedBoxIsRefusedByTheKernel)
{
    EXPECT_EQ(CreateIwBox({}, 0, 3, 4), nullptr);
}

TEST(BRepCreation, PlaneWithNegativeSizesCoversTheSameArea)
{
    std::unique_ptr<IwBrep> brep(CreateIwPlane({}, -4, 2.5));
    ASSERT_TRUE(brep);
    EXPECT_EQ(FaceCount(*brep), 1u);
    EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS);
    // 4 times 2.5: the negative size moves the sheet to the other side of the origin but must not
    // make the area negative.
    EXPECT_NEAR(Measure(*brep).area, 10, 1e-9);
    IwExtent3d box;
    ASSERT_EQ(brep->CalcBoundingBox(box), IW_SUCCESS);
    EXPECT_NEAR(box.min.x, -4, 1e-6);
    EXPECT_NEAR(box.max.x, 0, 1e-6);
}

TEST(BRepCreation, SurfaceSplitAtTwoParametersGivesThreeSewnFaces)
{
    IwSurface* plane = NewPlane({}, 6, 2, IwExtent2d{{0, 1}, {0, 1}});
    ASSERT_TRUE(plane);
    // Two cut parameters give three faces. Separate faces would have 12 edges; the two shared cuts
    // bring that to 10.
    std::unique_ptr<IwBrep> brep(CreateIwBrepFromSurface(plane, 0, {0.25, 0.5}));
    ASSERT_TRUE(brep);
    EXPECT_EQ(FaceCount(*brep), 3u);
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    EXPECT_EQ(edges.GetSize(), 10u); // the two cuts are shared by their neighbours
    EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS);
    EXPECT_NEAR(Measure(*brep).area, 12, 1e-9);
}

TEST(BRepCreation, CreasesSplitTheSurfaceIntoItsSmoothPatches)
{
    // Degree 1 on a 3×3 net: a fold along u = 0.5 and along v = 0.5.
    IwSurface* roof = Surface(3, 3, 1, [](long i, long j) {
        return BasePoint3D<double>{double(i), double(j), (i == 1 ? 1.0 : 0.0) + (j == 1 ? 0.5 : 0.0)};
    });
    ASSERT_TRUE(roof);
    // The null entry must be gone afterwards: the split replaces the list's contents and does not
    // append to them. The second call below shows the same, when four old entries give way to one.
    std::vector<IwSurface*> patches = {nullptr};
    SplitSurfaceAtCreases(roof, patches);
    ASSERT_EQ(patches.size(), 4u);
    // Those of the first u patch come first.
    const double expectMinU[4] = {0, 0, 0.5, 0.5}, expectMinV[4] = {0, 0.5, 0, 0.5};
    for (std::size_t i = 0; i < 4; ++i)
    {
        const IwExtent2d domain = patches[i]->GetNaturalUVDomain();
        EXPECT_NEAR(domain.u.min, expectMinU[i], 1e-12) << i;
        EXPECT_NEAR(domain.v.min, expectMinV[i], 1e-12) << i;
    }
    std::unique_ptr<IwBrep> brep(CreateIwBrepFromSurfaces(patches));
    ASSERT_TRUE(brep);
    // Four separate patches would have 16 edges; sharing the four inner ones leaves 12.
    EXPECT_EQ(FaceCount(*brep), 4u);
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    EXPECT_EQ(edges.GetSize(), 12u); // sewn: the four inner edges are shared

    // A smooth surface is its own only patch.
    IwSurface* smooth = Surface(4, 4, 3, [](long i, long j) { return BasePoint3D<double>{double(i), double(j), 0}; });
    SplitSurfaceAtCreases(smooth, patches);
    ASSERT_EQ(patches.size(), 1u);
    // The very same object comes back, not a copy, so it is deleted once, through smooth, and not
    // through the list as well.
    EXPECT_EQ(patches[0], smooth);
    delete smooth;
}

TEST(BRepCreation, AFaceIsSplitAtItsCreasesWhenItBecomesABRep)
{
    // The fold along u = 0.5 and v = 0.5 of a single face gives four faces, sewn and valid.
    IwSurface* roof = Surface(3, 3, 1, [](long i, long j) {
        return BasePoint3D<double>{double(i), double(j), (i == 1 ? 1.0 : 0.0) + (j == 1 ? 0.5 : 0.0)};
    });
    ASSERT_TRUE(roof);
    // CreateBRep has to do by itself what the previous test did in two steps, splitting and
    // sewing, so the same 4 faces and 12 edges are expected.
    CRefPtr<BRep> brep = CreateBRep(roof);
    ASSERT_TRUE(brep);
    EXPECT_EQ(brep->GetFaces().size(), 4u);
    EXPECT_EQ(brep->GetEdgeCurves().size(), 12u);
    EXPECT_EQ(brep->GetIwBrep()->CheckTopology(), IW_SUCCESS);
    // A smooth face stays whole.
    CRefPtr<BRep> smooth = CreateBRep(Surface(4, 4, 3, [](long i, long j) { return BasePoint3D<double>{double(i), double(j), 0}; }));
    ASSERT_TRUE(smooth);
    EXPECT_EQ(smooth->GetFaces().size(), 1u);
}

TEST(BRepCreation, NearlySingularBorderRowIsCollapsedToOnePoint)
{
    // The first row holds four points spread apart along x, the other rows are a regular grid. A
    // spread of 1e-6 makes that row 3e-6 long in total, nearly a single point. The value is
    // captured by copy because the returned lambda outlives the call.
    const auto net = [](double spread) {
        return [spread](long i, long j) {
            return j == 0 ? BasePoint3D<double>{spread * double(i), 0, 0} : BasePoint3D<double>{double(i), double(j), 0};
        };
    };
    std::unique_ptr<IwSurface> surface(Surface(4, 4, 3, net(1e-6)));
    ASSERT_TRUE(surface);
    // Guards the premise of the test: the row must be shorter than the surface's tolerance, or
    // nothing would have to be collapsed.
    ASSERT_LT(3e-6, GetRelativeTolerance(surface.get()));
    TuneUpSingularities(surface.get());
    std::vector<BasePoint4D<double>> points;
    long nu = 0, nv = 0;
    GetControlPoints(surface.get(), points, &nu, &nv);
    ASSERT_EQ(nu, 4);
    // Compared exactly, because the row has to become one point and not merely a tighter cluster.
    for (long i = 1; i < nu; ++i)
        EXPECT_EQ(points[i].x, points[0].x) << i;
    EXPECT_EQ(points[nu].x, 0); // the next row is not touched
    EXPECT_EQ(points[nu + 1].x, 1);

    // A row spread wider than the tolerance stays.
    std::unique_ptr<IwSurface> open(Surface(4, 4, 3, net(0.2)));
    // The row is now 3 * 0.2 = 0.6 long, a real border, so its last point must still be at 0.6.
    TuneUpSingularities(open.get());
    GetControlPoints(open.get(), points, &nu, &nv);
    EXPECT_NEAR(points[3].x, 0.6, 1e-12);
}

TEST(BRepCreation, TolerancesFollowTheSizeOfTheSurfacesAtEverySize)
{
    // Bumpy surfaces whose hull is larger than the surface, at sizes below,
    // inside, near the ends of and above the stretch where the rule gives the
    // plain tolerance: the B-rep's tolerance is the one its box gives.
    for (double size : {0.01, 0.6, 0.75, 5.0, 30.0, 36.0, 80.0, 500.0})
    {
        // Heights alternate between 0 and 0.4 times the size like a chessboard, and the surface
        // does not reach its inner control points. A tolerance taken from the control points could
        // therefore differ from one taken from the real box. A shift of 1 starts the second
        // surface at the x where the first one ends.
        const auto bumps = [size](double shift) {
            return [size, shift](long i, long j) {
                return BasePoint3D<double>{size * (double(i) / 3 + shift), size * double(j) / 3,
                                           size * 0.4 * double((i + j) % 2)};
            };
        };
        std::vector<IwSurface*> surfaces = {Surface(4, 4, 3, bumps(0)), Surface(4, 4, 3, bumps(1))};
        std::unique_ptr<IwBrep> two(CreateIwBrepFromSurfaces(surfaces));
        std::unique_ptr<IwBrep> one(CreateIwBrepFromSurface(Surface(4, 4, 3, bumps(0))));
        ASSERT_TRUE(two && one) << size;
        // Exact equality is intended: the stored tolerance must come from the same rule applied to
        // the finished B-rep, for a list of surfaces and for a single one alike.
        EXPECT_EQ(two->GetTolerance(), GetRelativeTolerance(two.get(), false)) << size;
        EXPECT_EQ(one->GetTolerance(), GetRelativeTolerance(one.get(), false)) << size;
        IwTArray<IwFace*> faces;
        two->GetFaces(faces);
        for (IwFace* face : faces)
            EXPECT_EQ(face->GetTolerance(), two->GetTolerance()) << size;
    }
}

TEST(BRepCreation, UnusableSurfacesAreDroppedAndClearedInTheList)
{
    std::vector<IwSurface*> surfaces = {
        NewPlane({}, 1, 1, IwExtent2d{{0, 1}, {0, 1}}),
        NewIwBSplineSurface(static_cast<const IwBSplineSurface*>(nullptr)), // no shape yet
        NewPlane({{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 1, IwExtent2d{{0, 1}, {0, 1}}),
    };
    std::unique_ptr<IwBrep> brep(CreateIwBrepFromSurfaces(surfaces));
    ASSERT_TRUE(brep);
    EXPECT_EQ(FaceCount(*brep), 2u);
    // The unusable entry is set to null and not erased, so the other positions in the list keep
    // their meaning.
    EXPECT_EQ(surfaces[1], nullptr);
    EXPECT_NEAR(Measure(*brep).area, 2, 1e-9);
}

TEST(BRepCreation, NothingUsableGivesNull)
{
    std::vector<IwSurface*> none;
    EXPECT_EQ(CreateIwBrepFromSurfaces(none), nullptr);
    EXPECT_EQ(CreateIwBrepFromSurface(nullptr), nullptr);
    std::vector<IwSurface*> empty = {NewIwBSplineSurface(static_cast<const IwBSplineSurface*>(nullptr)),
                                     NewIwBSplineSurface(static_cast<const IwBSplineSurface*>(nullptr))};
    EXPECT_EQ(CreateIwBrepFromSurfaces(empty), nullptr);
    // The entries are cleared even when no B-rep results, so the caller is not left with pointers
    // to dropped surfaces.
    EXPECT_EQ(empty[0], nullptr);
    EXPECT_EQ(empty[1], nullptr);
}
}

namespace
{
// Null means that no capping was requested. The tests reset it before the first request and use
// the pointer just for comparison, without reading the object behind it.
BRep* s_CapAskedFor = nullptr;

// Notes the request and answers with a new unit box whatever it was given. The box's six faces
// make the replacement easy to tell from a cylinder with three.
BRep* CapWithBox(BRep* brep)
{
    s_CapAskedFor = brep;
    return CreateBox({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 1, 1);
}
} // namespace

TEST(CreateCappedBRepTest, PlanarFacesStayOthersAreCappedWhenTheConstructionCan)
{
    FanTessellator tessellator;
    const BaseParamPlane<double> world{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_FALSE(CreateCappedBRep(nullptr, true));

    // A single planar face is kept, with its meshes; no capping is asked for.
    GetObjectServices().createPlanarEndCappedBRep = &CapWithBox;
    s_CapAskedFor = nullptr;
    CRefPtr<BRep> plane = CreateCappedBRep(CreateIwPlane(world, 2, 3), true);
    ASSERT_TRUE(plane);
    EXPECT_EQ(s_CapAskedFor, nullptr);
    EXPECT_EQ(plane->GetFaces().size(), 1u);
    EXPECT_TRUE(plane->GetFaces()[0]->HasMesh());

    // Anything else is handed to the solid construction, whose result replaces it.
    CRefPtr<BRep> cylinder(CreateCylinder(world, 1, 2));
    // The cylinder's B-rep is used again below, so each call is given a new IwBrep made from it.
    CRefPtr<BRep> capped = CreateCappedBRep(NewIwBrep(cylinder->GetIwBrep()), true);
    ASSERT_TRUE(capped);
    ASSERT_TRUE(s_CapAskedFor);
    // The box was created while the object asked about still existed, so two different objects
    // cannot show the same address here.
    EXPECT_NE(capped.Get(), s_CapAskedFor);
    EXPECT_EQ(capped->GetFaces().size(), 6u);

    // Without a construction the object itself comes back with its meshes.
    GetObjectServices().createPlanarEndCappedBRep = nullptr;
    // The counter keeps running across calls, so the checks compare it with a value taken just
    // before. One cylinder adds 3, for its side and two ends.
    size_t meshed = FanTessellator::FacesMeshed();
    CRefPtr<BRep> kept = CreateCappedBRep(NewIwBrep(cylinder->GetIwBrep()), true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetFaces().size(), 3u);
    EXPECT_EQ(FanTessellator::FacesMeshed(), meshed + 3);

    // Without cap nothing is asked and meshes are made at once.
    meshed = FanTessellator::FacesMeshed();
    CRefPtr<BRep> plain = CreateCappedBRep(NewIwBrep(cylinder->GetIwBrep()), false);
    EXPECT_EQ(FanTessellator::FacesMeshed(), meshed + 3);
}
