// Control points added to curves on their polygon and on the curve (smooth or as corners), knot lines added
// to surfaces, and the add-point command kept in the window process.

#include "DrawingFixture.h"

#include "database/GeometryDatabase.h"
#include "factories/drawing/AddPointFactories.h"
#include "objects/BRep.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwTopology.h"

#include <cmath>

namespace
{
using AddPointTest = DrawingTest;

// Whether the two curves trace the same shape (sampled over their domains).
bool SameShape(const Curve& a, const Curve& b)
{
    const IwExtent1d da = a.GetDomain(), db = b.GetDomain();
    for (int i = 0; i <= 20; ++i)
        if (!Near(a.EvaluatePoint(da.min + (da.max - da.min) * i / 20), b.EvaluatePoint(db.min + (db.max - db.min) * i / 20),
                  1e-9))
            return false;
    return true;
}

TEST_F(AddPointTest, PolygonPointsRaiseTheDegreeOrMakeACorner)
{
    const CRefPtr<Curve> line(CreateLineCurve({0, 0, 0}, {2, 0, 0}));
    const CRefPtr<Curve> bent(InsertPolygonPoint(*line, 0, {1, 1, 0}, false));
    ASSERT_TRUE(bent);
    ASSERT_EQ(1u, bent->GetSegmentCount());
    EXPECT_EQ(2, bent->GetSegment(0)->GetCurve()->GetDegree());
    const std::vector<Point3> points = ControlPoints(bent->GetSegment(0)->GetCurve());
    ASSERT_EQ(3u, points.size());
    EXPECT_TRUE(Near({1, 1, 0}, points[1], 1e-12));

    // Next to a polygon point: the curve as it was.
    const CRefPtr<Curve> same(InsertPolygonPoint(*line, 0, {2 - 1e-9, 0, 0}, false));
    ASSERT_TRUE(same);
    EXPECT_EQ(2u, ControlPoints(same->GetSegment(0)->GetCurve()).size());
    EXPECT_TRUE(SameShape(*line, *same));
    EXPECT_FALSE(InsertPolygonPoint(*line, 5, {1, 1, 0}, false));

    // A corner on an open polyline: two segments meeting at the new point.
    const Point3 corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
    const CRefPtr<Curve> polyline(CreatePolylineCurve(corners, 3));
    const CRefPtr<Curve> kinked(InsertPolygonPoint(*polyline, 0, {2, -1, 0}, true));
    ASSERT_TRUE(kinked);
    ASSERT_GE(kinked->GetSegmentCount(), 2u);
    EXPECT_TRUE(Near({2, -1, 0}, kinked->GetSegment(0)->GetEndPoint(), 1e-12));
}

// A closed periodic curve shows the points of its unclamped form: a smooth polygon point keeps it closed
// and periodic with one edit point more; a corner makes one segment that starts and ends at the point.
TEST_F(AddPointTest, PolygonPointsOnAPeriodicCurveKeepItClosed)
{
    const Point3 square[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const CRefPtr<Curve> closed(CreateClosedUniformCurve(square, 4, 3));
    ASSERT_TRUE(closed && closed->IsPeriodic());
    ASSERT_EQ(closed->GetEditPoints().size(), 4u);
    // The leg from the last point back to the first.
    const CRefPtr<Curve> smooth(InsertPolygonPoint(*closed, 3, {-1, 2, 0}, false));
    ASSERT_TRUE(smooth);
    EXPECT_TRUE(smooth->IsClosed());
    EXPECT_TRUE(smooth->IsPeriodic());
    ASSERT_EQ(smooth->GetEditPoints().size(), 5u);
    bool found = false;
    for (const EditPoint& edit : smooth->GetEditPoints())
        found |= Near(edit.point, {-1, 2, 0}, 1e-12);
    EXPECT_TRUE(found);

    const CRefPtr<Curve> cornered(InsertPolygonPoint(*closed, 1, {5, 2, 0}, true));
    ASSERT_TRUE(cornered);
    ASSERT_EQ(cornered->GetSegmentCount(), 1u);
    EXPECT_TRUE(cornered->IsClosed());
    EXPECT_FALSE(cornered->IsPeriodic());
    EXPECT_TRUE(Near(cornered->GetSegment(0)->GetStartPoint(), {5, 2, 0}, 1e-12));
    EXPECT_TRUE(Near(cornered->GetSegment(0)->GetEndPoint(), {5, 2, 0}, 1e-12));
}

// A knot on a periodic curve keeps its shape and its periodic form; as a corner the curve is cut into two
// pieces that start and end at the picked point.
TEST_F(AddPointTest, KnotsOnAPeriodicCurveKeepItPeriodicOrMakeItsSeamTheCorner)
{
    const Point3 square[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const CRefPtr<Curve> closed(CreateClosedUniformCurve(square, 4, 3));
    ASSERT_TRUE(closed && closed->IsPeriodic());
    const IwExtent1d domain = closed->GetDomain();
    const double t = domain.min + (domain.max - domain.min) * 0.3;
    const Point3 picked = closed->EvaluatePoint(t);

    const CRefPtr<Curve> smooth(InsertCurveKnot(*closed, 0, t, false));
    ASSERT_TRUE(smooth);
    EXPECT_TRUE(smooth->IsPeriodic());
    EXPECT_EQ(smooth->GetEditPoints().size(), closed->GetEditPoints().size() + 1);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(smooth->IsPointOnCurve(closed->EvaluatePoint(domain.min + (domain.max - domain.min) * i / 20))) << i;

    const CRefPtr<Curve> cornered(InsertCurveKnot(*closed, 0, t, true));
    ASSERT_TRUE(cornered);
    ASSERT_EQ(cornered->GetSegmentCount(), 2u);
    EXPECT_TRUE(cornered->IsClosed());
    EXPECT_TRUE(Near(cornered->GetSegment(0)->GetStartPoint(), picked, 1e-9));
    EXPECT_TRUE(Near(cornered->GetSegment(1)->GetEndPoint(), picked, 1e-9));
}

TEST_F(AddPointTest, KnotsKeepTheShapeAndEndsOrFullKnotsChangeNothing)
{
    const Point3 points[] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    for (long degree : {2L, 3L})
    {
        SCOPED_TRACE(degree);
        const CRefPtr<Curve> curve(CreateUniformCurve(points, 4, degree));
        ASSERT_TRUE(curve);
        const IwBSplineCurve* kernel = curve->GetSegment(0)->GetCurve();
        const IwExtent1d domain = kernel->GetNaturalInterval();
        const double middle = (domain.min + domain.max) / 2 + 0.1;
        const CRefPtr<Curve> smooth(InsertCurveKnot(*curve, 0, middle, false));
        ASSERT_TRUE(smooth);
        EXPECT_TRUE(SameShape(*curve, *smooth));
        // Degree 2 is raised instead of given a knot (a point more for each span); degree 3 gets the knot.
        EXPECT_EQ(3, smooth->GetSegment(0)->GetCurve()->GetDegree());
        EXPECT_EQ(ControlPoints(kernel).size() + (degree == 2 ? 2 : 1),
                  ControlPoints(smooth->GetSegment(0)->GetCurve()).size());

        const CRefPtr<Curve> atEnd(InsertCurveKnot(*curve, 0, domain.max, false));
        ASSERT_TRUE(atEnd);
        EXPECT_EQ(ControlPoints(kernel), ControlPoints(atEnd->GetSegment(0)->GetCurve()));

        const CRefPtr<Curve> corner(InsertCurveKnot(*curve, 0, middle, true));
        ASSERT_TRUE(corner);
        ASSERT_EQ(2u, corner->GetSegmentCount());
        EXPECT_TRUE(Near(curve->EvaluatePoint(middle), corner->GetSegment(0)->GetEndPoint(), 1e-9));
    }
}

TEST_F(AddPointTest, SurfaceKnotsAreMirroredExceptAtTheMiddle)
{
    for (const auto& [u, knots] : {std::pair{0.25, std::vector<double>{0, 0.25, 0.75, 1}},
                                   {0.5, std::vector<double>{0, 0.5, 1}}})
    {
        SCOPED_TRACE(u);
        const CRefPtr<BRep> plane(CreatePlane({}, 1, 1));
        ASSERT_TRUE(plane);
        CRefPtr<GeometryFactoryBase> factory = Make(L"addpointsrf");
        factory->SetInput(0, QorVariant(static_cast<QorScriptable*>(plane.Get())));
        SetPoint(factory, 1, {u, 0.3, 0});
        factory->SetInput(2, QorVariant(L"U"));
        factory->SetBoolInput(3, true);
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        ASSERT_EQ(1u, created.size());
        ASSERT_EQ(1u, removed.size());
        const auto* made = static_cast<const BRep*>(created.front().Get());
        const auto* surface = static_cast<const IwBSplineSurface*>(made->GetFaces().front()->GetIwFace()->GetSurface());
        IwTArray<double> uKnots, vKnots;
        surface->GetKnots(0, uKnots);
        surface->GetKnots(1, vKnots);
        ASSERT_EQ(knots.size(), uKnots.GetSize());
        for (std::size_t i = 0; i < knots.size(); ++i)
            EXPECT_NEAR(knots[i], uKnots[i], 1e-12);
        EXPECT_EQ(2u, vKnots.GetSize());
        EXPECT_EQ(3, surface->GetDegreeU());
    }
}

TEST_F(AddPointTest, TheSurfaceCommandAddsKnotLinesThroughThePickWithUndo)
{
    CRefPtr<BRep> plane(CreatePlane({}, 1, 1));
    m_Database->AddObject(plane);
    plane->SetSelected(true);
    Options()[L"AddPointSrfDirection"] = QorVariant(L"V");
    RunCommand(L"AddPointSrf", {Pick({0.5, 0.25, 0})});
    ASSERT_EQ(1u, ShownObjects().size());
    const auto* made = dynamic_cast<const BRep*>(ShownObjects().front());
    ASSERT_TRUE(made && made != plane.Get());
    IwTArray<double> vKnots;
    static_cast<const IwBSplineSurface*>(made->GetFaces().front()->GetIwFace()->GetSurface())->GetKnots(1, vKnots);
    EXPECT_EQ(3u, vKnots.GetSize());
    Undo();
    ASSERT_EQ(1u, ShownObjects().size());
    EXPECT_EQ(plane.Get(), ShownObjects().front());

    // Both directions chosen on the page while the point waits: knot lines along u and along v.
    plane->SetSelected(true);
    RunCommand(L"AddPointSrf",
               {Pick::PageEvent(L"options", [] { Options()[L"AddPointSrfDirection"] = QorVariant(L"Both"); }),
                Pick({0.5, 0.25, 0})});
    ASSERT_EQ(1u, ShownObjects().size());
    const auto* both = dynamic_cast<const BRep*>(ShownObjects().front());
    ASSERT_TRUE(both && both != plane.Get());
    const auto* surface = static_cast<const IwBSplineSurface*>(both->GetFaces().front()->GetIwFace()->GetSurface());
    for (int direction : {0, 1})
    {
        IwTArray<double> knots;
        surface->GetKnots(direction, knots);
        EXPECT_EQ(3u, knots.GetSize()) << "direction " << direction;
    }
}

TEST(AddPointCommands, AddPointStaysInTheWindowProcess)
{
    for (const auto& [name, remote] : {std::pair{L"addpoint", false}, {L"addpointsrf", false}, {L"extrude", true},
                                       {L"revolve", true}})
    {
        CRefPtr<GeometryFactoryBase> factory(CreateFactory(name, nullptr));
        ASSERT_TRUE(factory);
        EXPECT_EQ(remote, factory->MayCalculateInCommandProcessor());
    }
}
} // namespace
