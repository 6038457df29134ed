#include "objects/BRepFaceNormalization.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Face.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/BrepSewing.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

namespace
{

IwExtent3d FaceBox(const Face& face)
{
    IwExtent3d box;
    EXPECT_EQ(face.GetIwFace()->CalcBoundingBox(box), IW_SUCCESS);
    return box;
}

TEST(BRepFaceNormalization, HugeDomainsAreBroughtOntoTheUnitSquare)
{
    struct Case
    {
        IwExtent2d domain;
        bool asPlane;
        bool moved;
    };
    const Case cases[] = {
        {{{0, 10000}, {0, 1}}, false, true},    {{{0, 4000}, {0, 1}}, false, false},
        {{{-1500, -500}, {0, 1}}, false, true}, {{{0, 1}, {2000, 2001}}, false, true},
        {{{0, 10000}, {0, 1}}, true, true},     {{{0, 4000}, {0, 1}}, true, false},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IwPlane> plane(NewPlane({}, 0.001, 2, c.domain));
        ASSERT_TRUE(plane);
        IwSurface* surface =
            c.asPlane ? static_cast<IwSurface*>(plane.release()) : NewIwBSplineSurface(plane.get());
        const IwExtent2d before = surface->GetNaturalUVDomain();
        CRefPtr<BRep> brep = CreateBRep(surface);
        ASSERT_TRUE(brep);
        const Face& face = *brep->GetFaces().front();
        const IwExtent2d after = face.GetIwFace()->GetSurface()->GetNaturalUVDomain();
        EXPECT_EQ(after == (IwExtent2d{{0, 1}, {0, 1}}), c.moved) << before.u.min << " " << before.u.max;
        if (!c.moved)
            EXPECT_EQ(after, before);
        // The trims still bound the same region.
        const IwExtent3d box = FaceBox(face);
        EXPECT_NEAR(box.min.x, before.u.min * 0.001, 1e-6);
        EXPECT_NEAR(box.max.x, before.u.max * 0.001, 1e-6);
        EXPECT_NEAR(box.max.y - box.min.y, 2 * before.v.GetLength(), 1e-6);
        EXPECT_EQ(brep->GetIwBrep()->CheckTopology(), IW_SUCCESS);
        IwExtent2d trimmed;
        EXPECT_TRUE(face.IsNaturallyTrimmed(&trimmed));
        EXPECT_EQ(trimmed, after);
    }
}

// A unit square on a plane over the domain; the trim of its first edge starts `gap` along the edge
// from the corner at (0, 0), where the trim of the last edge ends. Its vertices have the tolerance given;
// with `edgeAtTrim` the first edge's curve starts where its trim does, and that edge has the tolerance given.
// With `arcFirst` the first trim is an arc between its ends that bulges below the square.
struct GappedSquare
{
    std::unique_ptr<IwBrep> brep;
    IwFace* face = nullptr;
    IwEdgeuse* first = nullptr;
    IwEdgeuse* last = nullptr;

    GappedSquare(const IwExtent2d& domain, double gap, double vertexTolerance = 0, bool edgeAtTrim = false,
                 double edgeTolerance = 0, bool arcFirst = false)
        : brep(NewIwBrep(nullptr))
    {
        IwContext& context = *GetIwContext();
        auto* plane = new IwPlane(context, IwAxis2Placement(), {1, 1}, domain);
        const IwPoint3d corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        IwVertex* vertices[4];
        for (int i = 0; i < 4; ++i)
            vertices[i] = brep->CreateVertex(corners[i], vertexTolerance);
        IwShell* shell = brep->CreateShell(*brep->GetInfiniteRegion());
        face = brep->CreateFace(plane, *shell, *shell);
        std::vector<IwLoopEdge> loop;
        for (int i = 0; i < 4; ++i)
        {
            const IwPoint3d a = corners[i], b = corners[(i + 1) % 4];
            const IwPoint3d start = i == 0 ? a + IwVector3d(gap, 0, 0) : a;
            IwLine* line = nullptr;
            IwLine::CreateLineSegment(context, 3, i == 0 && edgeAtTrim ? start : a, b, line);
            IwCurve* trim = nullptr;
            if (i == 0 && arcFirst)
                trim = Arc(context, start, b);
            else
            {
                IwLine* segment = nullptr;
                IwLine::CreateLineSegment(context, 2, start, b, segment);
                trim = segment;
            }
            IwEdge* edge = brep->CreateEdge(line, line->GetNaturalInterval(), vertices[i], vertices[(i + 1) % 4]);
            edge->SetTolerance(edgeTolerance, 0);
            loop.push_back({edge, IW_OT_SAME, trim});
        }
        brep->CreateLoop(*face, loop);
        IwTArray<IwEdgeuse*> uses;
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        loops[0]->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
        first = uses[0];
        last = uses[3];
    }

    // The arc from a to b (on the x axis) through the bottom of a circle centred 1 above their midpoint.
    static IwCurve* Arc(IwContext& context, const IwPoint3d& a, const IwPoint3d& b)
    {
        const IwPoint3d centre((a.x + b.x) / 2, 1, 0);
        const auto degrees = [&](const IwPoint3d& p)
        { return std::atan2(p.y - centre.y, p.x - centre.x) * 180 / M_PI + 360; };
        IwBSplineCurve* arc = nullptr;
        IwBSplineCurve::CreateArc(context, 2, IwAxis2Placement(centre, {1, 0, 0}, {0, 1, 0}),
                                  (a - centre).Length(), degrees(a), degrees(b), arc);
        return arc;
    }
};

IwPoint2d Start(const IwEdgeuse* use)
{
    IwPoint3d p;
    use->GetParameterSpaceCurve()->EvaluatePoint(use->GetParameterSpaceCurve()->GetNaturalInterval().min, p);
    return {p.x, p.y};
}

IwPoint2d End(const IwEdgeuse* use)
{
    IwPoint3d p;
    use->GetParameterSpaceCurve()->EvaluatePoint(use->GetParameterSpaceCurve()->GetNaturalInterval().max, p);
    return {p.x, p.y};
}

TEST(BRepFaceNormalization, EdgeUsesWithoutTrimsGetThemWhenTheBRepIsMade)
{
    // A square on a plane over (-100, 100)²: its trims are its corners' x and y.
    IwBrep* kernel = NewIwBrep(nullptr);
    auto* plane = new IwPlane(*GetIwContext(), IwAxis2Placement(), {1, 1}, {{-100, 100}, {-100, 100}});
    const IwPoint3d corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    IwVertex* vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = kernel->CreateVertex(corners[i], 0);
    IwShell* shell = kernel->CreateShell(*kernel->GetInfiniteRegion());
    IwFace* face = kernel->CreateFace(plane, *shell, *shell);
    std::vector<IwLoopEdge> loop;
    for (int i = 0; i < 4; ++i)
    {
        IwLine* line = nullptr;
        IwLine::CreateLineSegment(*GetIwContext(), 3, corners[i], corners[(i + 1) % 4], line);
        loop.push_back(
            {kernel->CreateEdge(line, line->GetNaturalInterval(), vertices[i], vertices[(i + 1) % 4]),
             IW_OT_SAME, nullptr});
    }
    kernel->CreateLoop(*face, loop);
    CRefPtr<BRep> brep(BRep::Create(kernel, {}));
    IwTArray<IwLoop*> loops;
    face->GetLoops(loops);
    IwTArray<IwEdgeuse*> uses;
    loops[0]->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
    ASSERT_EQ(uses.GetSize(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(uses[i]->GetParameterSpaceCurve());
        EXPECT_NEAR(Start(uses[i]).x, corners[i].x, 1e-9);
        EXPECT_NEAR(Start(uses[i]).y, corners[i].y, 1e-9);
    }
    EXPECT_EQ(kernel->CheckTopology(), IW_SUCCESS);
}

TEST(BRepFaceNormalization, TrimEndsThatNearlyMeetAreJoined)
{
    struct Case
    {
        IwExtent2d domain;
        double gap;
        bool joined;
        IwPoint2d meet;
    };
    const Case cases[] = {
        {{{0, 1}, {0, 1}}, 0.005, true, {0, 0}},        // at a domain corner: the corner
        {{{-1, 2}, {-1, 2}}, 0.005, true, {0.0025, 0}}, // inside the domain: the midpoint
        {{{0, 1}, {0, 1}}, 0.02, false, {}},            // 2% apart: left apart
    };
    for (const Case& c : cases)
    {
        GappedSquare square(c.domain, c.gap);
        ASSERT_EQ(square.brep->CheckLinks(), IW_SUCCESS);
        // Ends that meet only to rounding count as joins too, so only whether any was made is fixed.
        EXPECT_EQ(SnapTrimEnds(square.face) > 0, c.joined) << c.gap;
        if (!c.joined)
        {
            EXPECT_NEAR(Start(square.first).x, c.gap, 1e-12);
            continue;
        }
        EXPECT_NEAR(Start(square.first).x, c.meet.x, 1e-12);
        EXPECT_NEAR(Start(square.first).y, c.meet.y, 1e-12);
        EXPECT_NEAR(End(square.last).x, c.meet.x, 1e-12);
        EXPECT_NEAR(End(square.last).y, c.meet.y, 1e-12);
    }
}

// Ends that already meet at their vertex are joined only where neither moves, on the surface, farther than
// its edge's tolerance: where an edge ends as its trim does, apart from the next (as OCCT leaves the threads
// of its bottle), a join would take the trim off its edge by more than the edge allows.
TEST(BRepFaceNormalization, EndsThatMeetAtTheirVertexAreJoinedOnlyWithinTheirEdgesTolerance)
{
    struct Case
    {
        double edgeTolerance;
        bool joined;
    };
    const Case cases[] = {{1e-7, false}, {0.006, true}};
    for (const Case& c : cases)
    {
        GappedSquare square({{-1, 2}, {-1, 2}}, 0.005, 0.006, true, c.edgeTolerance);
        EXPECT_EQ(SnapTrimEnds(square.face) > 0, c.joined) << c.edgeTolerance;
        EXPECT_NEAR(Start(square.first).x, c.joined ? 0.0025 : 0.005, 1e-12) << c.edgeTolerance;
        EXPECT_NEAR(End(square.last).x, c.joined ? 0.0025 : 0, 1e-12) << c.edgeTolerance;
        // Left apart, the face is as OCCT's checker takes it.
        if (!c.joined)
            EXPECT_EQ(square.brep->CheckTopology(), IW_SUCCESS);
    }
}

// An arc's B-spline form runs along it at other parameters: where the ends already meet at their vertex, a
// join with an arc is refused and the arc is left as it was (not rebuilt), while across a real gap the arc
// still moves with its neighbour.
TEST(BRepFaceNormalization, AnArcMovesAcrossAGapButIsLeftAsItWasWhereItsEndsAlreadyMeet)
{
    struct Case
    {
        double vertexTolerance;
        double edgeTolerance;
        bool joined;
    };
    const Case cases[] = {{0, 0, true}, {0.006, 0.006, false}};
    for (const Case& c : cases)
    {
        GappedSquare square({{-1, 2}, {-1, 2}}, 0.005, c.vertexTolerance, c.vertexTolerance > 0, c.edgeTolerance,
                            true);
        const IwCurve* arc = square.first->GetParameterSpaceCurve();
        ASSERT_TRUE(arc && arc->IsCircleOrEllipse());
        EXPECT_FALSE(square.last->GetParameterSpaceCurve()->IsCircleOrEllipse());
        const IwCurve* neighbour = square.last->GetParameterSpaceCurve();
        EXPECT_EQ(SnapTrimEnds(square.face) > 0, c.joined) << c.vertexTolerance;
        // A rebuilt trim is a free B-spline (its address may be the freed arc's: identity tells only a keep).
        EXPECT_EQ(square.first->GetParameterSpaceCurve()->IsCircleOrEllipse(), !c.joined) << c.vertexTolerance;
        if (!c.joined)
        {
            EXPECT_EQ(square.first->GetParameterSpaceCurve(), arc);
            EXPECT_EQ(square.last->GetParameterSpaceCurve(), neighbour);
        }
        EXPECT_NEAR(Start(square.first).x, c.joined ? 0.0025 : 0.005, 1e-12) << c.vertexTolerance;
        EXPECT_NEAR(End(square.last).x, c.joined ? 0.0025 : 0, 1e-12) << c.vertexTolerance;
    }
}

// The points of the use's trim a quarter, half and three quarters along its interval.
std::array<IwPoint3d, 3> Inside(const IwEdgeuse* use)
{
    const IwCurve* trim = use->GetParameterSpaceCurve();
    const IwExtent1d interval = trim->GetNaturalInterval();
    std::array<IwPoint3d, 3> points;
    for (int i = 0; i < 3; ++i)
        trim->EvaluatePoint(interval.min + (i + 1) * interval.GetLength() / 4, points[i]);
    return points;
}

// The trims an operation made meet at their vertices up to rounding: they keep running at the parameters
// they had, arcs included, so that converting the B-rep back does not have to fit them to their edges again.
TEST(BRepFaceNormalization, TrimsThatMeetAtTheirVerticesKeepTheirParameters)
{
    const TopoDS_Shape fused =
        BRepAlgoAPI_Fuse(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 1, 2).Shape(),
                         BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1.2, 0.1, 0.5), gp::DZ()), 0.8, 2).Shape())
            .Shape();
    IwBrep* kernel = FromOcctShape(*GetIwContext(), fused, 0.001);
    ResetTolerances(kernel, 0, false);
    std::map<const IwEdgeuse*, std::array<IwPoint3d, 3>> inside;
    IwTArray<IwFace*> faces;
    kernel->GetFaces(faces);
    for (const IwFace* face : faces)
    {
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        for (const IwLoop* loop : loops)
        {
            IwTArray<IwEdgeuse*> uses;
            loop->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
            for (const IwEdgeuse* use : uses)
                inside.emplace(use, Inside(use));
        }
    }
    ASSERT_GT(inside.size(), 10u);
    BRep::CreateOptions options;
    options.noMeshes = true;
    CRefPtr<BRep> brep(BRep::Create(kernel, options));
    ASSERT_TRUE(brep);
    for (const auto& [use, before] : inside)
    {
        const std::array<IwPoint3d, 3> after = Inside(use);
        for (int i = 0; i < 3; ++i)
            EXPECT_LT((after[i] - before[i]).Length(), 1e-12);
    }
    EXPECT_FALSE(ToOcctShape(*kernel).IsNull());
}

// OCCT's bottle has a trim whose B-spline rebuilt with its end joined meets the original at a quarter, half
// and three quarters of the way, yet lies 0.1 from it between: joined, its edge no longer went back to OCCT.
TEST(BRepFaceNormalization, OcctsBottleGoesBackToOcctOnceMade)
{
    const std::filesystem::path file = std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "models" / "bottle.brep";
    TopoDS_Shape shape;
    BRep_Builder builder;
    if (!std::filesystem::exists(file) || !BRepTools::Read(shape, file.c_str(), builder))
        GTEST_SKIP() << "needs " << file;
    IwBrep* kernel = FromOcctShape(*GetIwContext(), shape, 0.001);
    ASSERT_NE(kernel, nullptr);
    ASSERT_FALSE(ToOcctShape(*kernel).IsNull());
    BRep::CreateOptions options;
    options.noMeshes = true;
    CRefPtr<BRep> brep(BRep::Create(kernel, options));
    ASSERT_TRUE(brep);
    EXPECT_FALSE(ToOcctShape(*kernel).IsNull());
}

// Exact planes, cylinders and cones whose parameters start far from 0 (their frames far from the face) keep
// their form in the document B-rep, their lengths moved to start at 0: the unit square took planes to
// bilinear patches and cylinders and cones to approximations, which OCCT then intersects as free B-splines.
TEST(BRepFaceNormalization, ExactSurfacesWithHugeDomainsKeepTheirForm)
{
    struct Case
    {
        TopoDS_Face face;
        GeomAbs_SurfaceType type;
        bool uMoves;
    };
    const Case cases[] = {
        {BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 2000, 2010, -3000, -2990).Face(), GeomAbs_Plane, true},
        {BRepBuilderAPI_MakeFace(gp_Cylinder(gp_Ax3(), 2), 0, M_PI, 2000, 2003).Face(), GeomAbs_Cylinder, false},
        {BRepBuilderAPI_MakeFace(gp_Cone(gp_Ax3(), M_PI / 6, 1), 0, 2 * M_PI, 1500, 1503).Face(), GeomAbs_Cone,
         false},
    };
    for (const Case& c : cases)
    {
        GProp_GProps before;
        BRepGProp::SurfaceProperties(c.face, before);
        IwBrep* kernel = FromOcctShape(*GetIwContext(), c.face, 0.001);
        ASSERT_NE(kernel, nullptr);
        IwTArray<IwFace*> faces;
        kernel->GetFaces(faces);
        ASSERT_EQ(faces.GetSize(), 1u);
        const IwExtent2d was = faces[0]->GetSurface()->GetNaturalUVDomain();
        IwExtent3d boxBefore, boxAfter;
        ASSERT_EQ(faces[0]->CalcBoundingBox(boxBefore), IW_SUCCESS);
        BRep::CreateOptions options;
        options.noMeshes = true;
        CRefPtr<BRep> brep(BRep::Create(kernel, options));
        ASSERT_TRUE(brep);
        const IwSurface* surface = brep->GetFaces().front()->GetIwFace()->GetSurface();
        EXPECT_TRUE(surface->IsAnalytic()) << c.type;
        const IwExtent2d now = surface->GetNaturalUVDomain();
        EXPECT_NEAR(now.u.min, c.uMoves ? 0 : was.u.min, 1e-9) << c.type;
        EXPECT_NEAR(now.v.min, 0, 1e-9) << c.type;
        EXPECT_NEAR(now.u.GetLength(), was.u.GetLength(), 1e-9) << c.type;
        EXPECT_NEAR(now.v.GetLength(), was.v.GetLength(), 1e-9) << c.type;
        ASSERT_EQ(brep->GetFaces().front()->GetIwFace()->CalcBoundingBox(boxAfter), IW_SUCCESS);
        EXPECT_LT((boxAfter.min - boxBefore.min).Length(), 1e-9) << c.type;
        EXPECT_LT((boxAfter.max - boxBefore.max).Length(), 1e-9) << c.type;
        const TopoDS_Shape back = ToOcctShape(*kernel);
        ASSERT_FALSE(back.IsNull());
        EXPECT_TRUE(BRepCheck_Analyzer(back).IsValid()) << c.type;
        TopExp_Explorer face(back, TopAbs_FACE);
        ASSERT_TRUE(face.More());
        EXPECT_EQ(BRepAdaptor_Surface(TopoDS::Face(face.Current())).GetType(), c.type);
        GProp_GProps after;
        BRepGProp::SurfaceProperties(back, after);
        EXPECT_NEAR(after.Mass(), before.Mass(), 1e-9 * before.Mass()) << c.type;
    }
}

// Trims of a face that already meet at their vertex, apart by rounding only, are left as they were: a join
// would rebuild the exact lines as B-splines for nothing.
TEST(BRepFaceNormalization, ExactTrimsApartByRoundingAreLeftExact)
{
    GappedSquare square({{-1, 2}, {-1, 2}}, 1e-13, 1e-6, true, 1e-6);
    const IwCurve* first = square.first->GetParameterSpaceCurve();
    const IwCurve* last = square.last->GetParameterSpaceCurve();
    ASSERT_TRUE(first->IsAnalytic() && last->IsAnalytic());
    EXPECT_EQ(SnapTrimEnds(square.face), 0);
    EXPECT_EQ(square.first->GetParameterSpaceCurve(), first);
    EXPECT_EQ(square.last->GetParameterSpaceCurve(), last);
    EXPECT_EQ(square.brep->CheckTopology(), IW_SUCCESS);
}

} // namespace
