// Lines, points and labels, ellipses, polygons and stars, helices and spirals, and conics checked against
// closed forms and sampled measures.

#include "DrawingFixture.h"

#include "factories/drawing/ConicFactory.h"
#include "factories/drawing/EllipseFactories.h"
#include "factories/drawing/HelixFactory.h"
#include "kernel/Conics.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
using std::numbers::pi;

// Points along the curve at even parameter steps, both ends included.
std::vector<Point3> Samples(const Curve& curve, int count)
{
    std::vector<Point3> points;
    const IwExtent1d domain = curve.GetDomain();
    for (int i = 0; i < count; ++i)
        points.push_back(curve.EvaluatePoint(domain.GetMin() + domain.GetLength() * i / (count - 1)));
    return points;
}

TEST_F(DrawingTest, LinesPointsAndLabels)
{
    CRefPtr<GeometryFactoryBase> line = Make(L"line");
    SetPoint(line, 0, {0, 0, 0});
    SetPoint(line, 1, {0, 0, 0});
    EXPECT_TRUE(Calculate(line).empty());
    SetPoint(line, 1, {1, 0, 0});
    line->SetBoolInput(2, true);
    line->Update();
    ASSERT_EQ(1u, line->GetCreatedObjects().size());
    const Curve* curve = CastToCurve(line->GetCreatedObjects().front());
    EXPECT_TRUE(Near(curve->GetStartPoint(), {-1, 0, 0}));
    EXPECT_TRUE(Near(curve->GetEndPoint(), {1, 0, 0}));
    ASSERT_EQ(1u, line->GetUIObjects().size());
    EXPECT_TRUE(Near(CastToPointObject(line->GetUIObjects().front())->GetPoint(), {-1, 0, 0}));
    line->Cancel();

    CRefPtr<GeometryFactoryBase> point = Make(L"point");
    SetPoint(point, 0, {1, 2, 3});
    const GeometryFactoryBase::ObjectVector points = Calculate(point);
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(Point3(1, 2, 3), CastToPointObject(points.front())->GetPoint());
    EXPECT_EQ(PointObject::c_PlainLabelCode, CastToPointObject(points.front())->GetLabelCode());

    CRefPtr<GeometryFactoryBase> label = Make(L"label");
    SetPoint(label, 0, {1, 2, 3});
    label->SetInput(1, QorVariant(std::wstring()));
    EXPECT_TRUE(Calculate(label).empty());
    label->SetInput(1, QorVariant(std::wstring(L"A")));
    const GeometryFactoryBase::ObjectVector labels = Calculate(label);
    ASSERT_EQ(1u, labels.size());
    const PointObject* labelled = CastToPointObject(labels.front());
    EXPECT_EQ(L"A", labelled->GetLabel());
    EXPECT_EQ(0x88CF, labelled->GetLabelCode());
    EXPECT_EQ(Point3(1, 2, 3), labelled->GetPoint());
}

// The ellipse's frame and radii as the curve object recognises them.
struct Ellipse
{
    BaseParamPlane<double> frame;
    double rx = 0, ry = 0;
};

bool AsEllipse(const Curve& curve, Ellipse& ellipse)
{
    return curve.IsEllipse(&ellipse.frame, &ellipse.rx, &ellipse.ry) || curve.IsCircle(&ellipse.frame, &ellipse.rx);
}

TEST_F(DrawingTest, EllipsesMatchTheirPicksAndTypedSizes)
{
    CRefPtr<GeometryFactoryBase> factory = Make(L"ellipse");
    auto* ellipse = static_cast<EllipseFactory*>(factory.Get());
    SetPoint(factory, 0, {0, 0, 0});
    SetPoint(factory, 1, {2, 0, 0});
    SetPoint(factory, 2, {5, 1, 0});
    Ellipse e;
    ASSERT_TRUE(AsEllipse(*OneCurve(factory), e));
    EXPECT_NEAR(2, e.rx, 1e-9);
    EXPECT_NEAR(1, e.ry, 1e-9);
    EXPECT_TRUE(Near(e.frame.origin, {0, 0, 0}));
    EXPECT_NEAR(1, std::abs(e.frame.xaxis.x), 1e-9);
    EXPECT_EQ(4, ellipse->GetLastCalculatedWidth());
    EXPECT_EQ(2, ellipse->GetLastCalculatedHeight());
    // Every sample lies on x²/4 + y² = 1.
    for (const Point3& p : Samples(*OneCurve(factory), 17))
        EXPECT_NEAR(1, p.x * p.x / 4 + p.y * p.y, 1e-9);

    factory->SetDoubleInput(3, 10);
    ASSERT_TRUE(AsEllipse(*OneCurve(factory), e));
    EXPECT_NEAR(5, std::max(e.rx, e.ry), 1e-9);
    EXPECT_EQ(10, ellipse->GetLastCalculatedWidth());

    // A second point on the first axis makes nothing, not even the axis line.
    SetPoint(factory, 2, {7, 0, 0});
    EXPECT_TRUE(Calculate(factory).empty());
    // Without it, the first axis shows as a line, lengthened to half the typed width.
    factory->ClearInput(2);
    factory->SetDoubleInput(3, 6);
    const CRefPtr<Curve> axis = OneCurve(factory);
    EXPECT_TRUE(axis->IsLine());
    EXPECT_TRUE(Near(axis->GetEndPoint(), {3, 0, 0}));

    CRefPtr<GeometryFactoryBase> diameter = Make(L"ellipsediameter");
    SetPoint(diameter, 0, {0, 0, 0});
    SetPoint(diameter, 1, {4, 0, 0});
    SetPoint(diameter, 2, {1, 1, 0});
    ASSERT_TRUE(AsEllipse(*OneCurve(diameter), e));
    EXPECT_TRUE(Near(e.frame.origin, {2, 0, 0}));
    EXPECT_NEAR(2, e.rx, 1e-9);
    EXPECT_NEAR(1, e.ry, 1e-9);

    CRefPtr<GeometryFactoryBase> corner = Make(L"ellipsecorner");
    SetFrame(corner, 0);
    corner->SetDoubleInput(2, 4);
    EXPECT_TRUE(Calculate(corner).empty()); // the height is still 0
    corner->ClearInput(2);
    SetPoint(corner, 1, {4, -2, 0});
    ASSERT_TRUE(AsEllipse(*OneCurve(corner), e));
    EXPECT_TRUE(Near(e.frame.origin, {2, -1, 0}));
    EXPECT_NEAR(2, e.rx, 1e-9);
    EXPECT_NEAR(1, e.ry, 1e-9);
}

// The corners of a closed polyline curve, its closing point left out.
std::vector<Point3> CornersOf(const Curve& curve)
{
    std::vector<Point3> corners = curve.GetControlPoints();
    if (corners.size() > 1 && Near(corners.front(), corners.back()))
        corners.pop_back();
    return corners;
}

TEST_F(DrawingTest, PolygonsAndStarsMatchClosedForms)
{
    CRefPtr<GeometryFactoryBase> polygon = Make(L"polygon");
    SetFrame(polygon, 0);
    SetPoint(polygon, 1, {1, 1, 5});
    polygon->SetIntInput(2, 2);
    EXPECT_TRUE(Calculate(polygon).empty());
    polygon->SetIntInput(2, 4);
    std::vector<Point3> corners = CornersOf(*OneCurve(polygon));
    ASSERT_EQ(4u, corners.size());
    EXPECT_TRUE(Near(corners[0], {1, 1, 0}));
    for (const Point3& corner : corners)
        EXPECT_NEAR(std::sqrt(2.0), corner.Length(), 1e-9);

    // Circumscribed: the radius point is an edge's middle; the corners lie at 1 / cos 30°.
    SetPoint(polygon, 1, {1, 0, 0});
    polygon->SetIntInput(2, 6);
    polygon->SetBoolInput(3, true);
    const CRefPtr<Curve> hexagon = OneCurve(polygon);
    for (const Point3& corner : CornersOf(*hexagon))
        EXPECT_NEAR(1 / std::cos(pi / 6), corner.Length(), 1e-9);
    EXPECT_TRUE(hexagon->IsPointOnCurve({1, 0, 0}));

    CRefPtr<GeometryFactoryBase> edge = Make(L"polygonedge");
    SetFrame(edge, 0);
    SetPoint(edge, 1, {1, 0, 0});
    edge->SetIntInput(2, 4);
    corners = CornersOf(*OneCurve(edge));
    const std::vector<Point3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    ASSERT_EQ(4u, corners.size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(corners[i], square[i], 1e-12)) << i;
    edge->SetBoolInput(3, true);
    corners = CornersOf(*OneCurve(edge));
    ASSERT_EQ(4u, corners.size());
    // Flipped, the square lies on the right of A→B and B is its last corner.
    const std::vector<Point3> flipped = {{0, 0, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(corners[i], flipped[i], 1e-12)) << i;

    // Stars: the inner radius is the pentagram's, or a quarter for four tips, or the second point's.
    CRefPtr<GeometryFactoryBase> star = Make(L"polygonstar");
    SetFrame(star, 0);
    SetPoint(star, 1, {1, 0, 0});
    for (const auto& [tips, inner] : {std::pair(5, std::cos(2 * pi / 5) / std::cos(pi / 5)), std::pair(4, 0.25)})
    {
        star->SetIntInput(2, tips);
        corners = CornersOf(*OneCurve(star));
        ASSERT_EQ(size_t(2 * tips), corners.size());
        for (size_t i = 0; i < corners.size(); ++i)
            EXPECT_NEAR(i % 2 ? inner : 1.0, corners[i].Length(), 1e-5) << tips << " " << i;
    }
    EXPECT_NEAR(0.381966, std::cos(2 * pi / 5) / std::cos(pi / 5), 1e-6);
    SetPoint(star, 3, {0, 0, 4}); // on the axis: the default stays
    EXPECT_NEAR(0.25, CornersOf(*OneCurve(star))[1].Length(), 1e-9);
    SetPoint(star, 3, {0, 0.5, 4});
    EXPECT_NEAR(0.5, CornersOf(*OneCurve(star))[1].Length(), 1e-9);
}

class HelixTest : public DrawingTest
{
protected:
    HelixTest() : factory(Make(L"helix")), helix(static_cast<HelixFactory*>(factory.Get()))
    {
        SetFrame(factory, 0);
        SetPoint(factory, 1, {0, 0, 10});
        SetPoint(factory, 2, {2, 0, 0});
    }

    CRefPtr<GeometryFactoryBase> factory;
    HelixFactory* helix;
};

// The star command's last pick: Done keeps the star's own inner radius (the point that followed the mouse
// is given up); Escape there makes no star (it used to make one).
TEST_F(DrawingTest, TheStarCommandKeepsItsOwnInnerRadiusAtDoneAndMakesNoStarAtEscape)
{
    // The page's Tips field, bound to the factory, commits its 5 while the centre waits.
    const auto tips = Pick::PageEvent(L"tips", [this] { CreatedFactories().back()->SetIntInput(2, 5); });
    RunCommand(L"PolygonStar", {tips, Pick({0, 0, 0}), Pick({1, 0, 0}), Pick::PageEvent(L"done")});
    ASSERT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
    ASSERT_EQ(1u, ShownObjects().size());
    const auto* star = dynamic_cast<const Curve*>(ShownObjects().front());
    ASSERT_TRUE(star);
    const std::vector<Point3> corners = CornersOf(*star);
    ASSERT_EQ(10u, corners.size());
    EXPECT_NEAR(0.381966, corners[1].Length(), 1e-6);
    Undo();
    EXPECT_TRUE(ShownObjects().empty());

    RunCommand(L"PolygonStar", {tips, Pick({0, 0, 0}), Pick({1, 0, 0})});
    EXPECT_TRUE(ShownObjects().empty()) << "escaped at the inner radius";
    EXPECT_EQ(GeometryFactoryBase::State_Cancelled, CreatedFactories().back()->GetState());
}

// The conic command escaped while its last point waits, no rho typed: no conic and no script error (it
// stopped asking the unset rho for its value).
TEST_F(DrawingTest, TheConicCommandEscapedAtItsLastPointMakesNothing)
{
    const size_t errors = ScriptErrors().size();
    RunCommand(L"Conic", {Pick({0, 0, 0}), Pick({4, 0, 0}), Pick({2, 3, 0})});
    EXPECT_EQ(errors, ScriptErrors().size()) << ScriptErrors().back();
    EXPECT_TRUE(ShownObjects().empty());
    EXPECT_EQ(GeometryFactoryBase::State_Cancelled, CreatedFactories().back()->GetState());
}

TEST_F(HelixTest, TurnsPitchAndModeGiveTheSameSampledHelix)
{
    struct Case
    {
        double turns, pitch;
        const wchar_t* mode;
    };
    for (const Case& c : {Case{5, 0, L"turns"}, Case{0, 2, L"pitch"}, Case{5, 2, L"Turns"}, Case{7, 2, L"by pitch"}})
    {
        factory->SetDoubleInput(6, c.turns);
        factory->SetDoubleInput(7, c.pitch);
        factory->SetInput(8, QorVariant(std::wstring(c.mode)));
        const CRefPtr<Curve> curve = OneCurve(factory);
        ASSERT_TRUE(curve);
        EXPECT_TRUE(Near(curve->GetStartPoint(), {2, 0, 0}, 1e-9));
        EXPECT_TRUE(Near(curve->GetEndPoint(), {2, 0, 10}, 1e-6));
        // Radius 2 everywhere; the angle grows by a full turn every 2 units of height.
        double previous = 0, turned = 0;
        for (const Point3& p : Samples(*curve, 401))
        {
            EXPECT_NEAR(2, std::hypot(p.x, p.y), 0.001);
            double step = std::atan2(p.y, p.x) - previous;
            step -= 2 * pi * std::round(step / (2 * pi));
            turned += step;
            previous = std::atan2(p.y, p.x);
            EXPECT_NEAR(p.z / 2, turned / (2 * pi), 0.001 / 2);
        }
    }
}

TEST_F(HelixTest, WithoutACurveOnlyTheCirclesAndTheAxisShow)
{
    // Turns and pitch both given without a mode to choose: no helix.
    factory->SetDoubleInput(6, 5);
    factory->SetDoubleInput(7, 2);
    factory->Update();
    EXPECT_TRUE(factory->GetCreatedObjects().empty());
    EXPECT_EQ(2u, factory->GetUIObjects().size()); // start circle and axis
    factory->SetDoubleInput(5, 4);
    factory->Update();
    EXPECT_EQ(3u, factory->GetUIObjects().size()); // and the end circle
    // A conical helix once the mode chooses.
    factory->SetInput(8, QorVariant(std::wstring(L"turns")));
    const CRefPtr<Curve> conical = OneCurve(factory);
    EXPECT_TRUE(Near(conical->GetEndPoint(), {4, 0, 10}, 1e-6));
    factory->Cancel();
}

TEST_F(HelixTest, AFlatSpiralAndTheScriptGetters)
{
    SetPoint(factory, 2, {2, 0, 5});
    EXPECT_NEAR(2, helix->GetStartRadius(), 1e-12);
    EXPECT_NEAR(10, helix->GetHeight(), 1e-12);
    SetPoint(factory, 1, {0, 0, 1e-13});
    EXPECT_EQ(0, helix->GetHeight());

    // End on the base: a flat spiral from radius 2 to 5 in three turns, within 0.001 of the exact one.
    SetPoint(factory, 1, {0, 0, 0});
    SetPoint(factory, 2, {2, 0, 0});
    factory->SetDoubleInput(5, 5);
    factory->SetDoubleInput(6, 3);
    const CRefPtr<Curve> spiral = OneCurve(factory);
    ASSERT_TRUE(spiral);
    double previous = 0, turned = 0;
    for (const Point3& p : Samples(*spiral, 601))
    {
        EXPECT_NEAR(0, p.z, 1e-12);
        double step = std::atan2(p.y, p.x) - previous;
        step -= 2 * pi * std::round(step / (2 * pi));
        turned += step;
        previous = std::atan2(p.y, p.x);
        // The exact spiral's radius at this angle.
        EXPECT_NEAR(2 + 3 * turned / (6 * pi), std::hypot(p.x, p.y), 0.001);
    }
    EXPECT_NEAR(6 * pi, turned, 1e-6);
}

TEST_F(DrawingTest, ConicsFollowTheRhoWeightRelation)
{
    const Point3 s{0, 0, 0}, e{4, 0, 0}, apex{2, 3, 0}, middle{2, 0, 0};
    // Positive rho: the shoulder point (the middle of the span) is rho of the way from the chord's middle
    // to the apex, and the middle weight is rho / (1 − rho).
    for (double rho : {0.5, 0.2, 0.8})
    {
        std::unique_ptr<IwBSplineCurve> conic(CreateRhoConic(s, e, apex, rho));
        ASSERT_TRUE(conic);
        IwTArray<double> weights;
        conic->GetWeights(weights);
        EXPECT_NEAR(rho / (1 - rho), weights[1] / weights[0], 1e-12);
        const CRefPtr<Curve> curve(CreateCurve(conic.release()));
        const IwExtent1d domain = curve->GetDomain();
        EXPECT_TRUE(Near(curve->EvaluatePoint((domain.GetMin() + domain.GetMax()) / 2),
                         apex * rho + middle * (1 - rho), 1e-12));
    }
    EXPECT_FALSE(CreateRhoConic(s, e, apex, 0.999999999999 + 1e-13));
    EXPECT_FALSE(CreateRhoConic(s, e, apex, 0));
    // Negative rho asks for the shoulder on the far side of the chord, which only a negative middle weight
    // reaches: the kernel makes no such conic, so the command then needs its through point.
    EXPECT_FALSE(CreateRhoConic(s, e, apex, -0.5));

    // Without a usable rho the conic needs its through point, whose weight w sets rho to w / (1 + w).
    CRefPtr<GeometryFactoryBase> factory = Make(L"conic");
    auto* conic = static_cast<ConicFactory*>(factory.Get());
    SetPoint(factory, 0, s);
    SetPoint(factory, 1, e);
    SetPoint(factory, 2, apex);
    factory->SetDoubleInput(4, 1);
    EXPECT_TRUE(Calculate(factory).empty());
    const Point3 through{1, 1, 0};
    SetPoint(factory, 3, through);
    const CRefPtr<Curve> curve = OneCurve(factory);
    EXPECT_TRUE(curve->IsPointOnCurve(through));
    double weight = 0;
    ASSERT_TRUE(NLibGetConicWeight(s, e, apex, through, weight));
    EXPECT_NEAR(weight / (1 + weight), conic->GetRho(), 1e-12);
    // A typed rho leaves the rho of the last conic through a point unchanged.
    const double rho = conic->GetRho();
    factory->SetDoubleInput(4, 0.5);
    Calculate(factory);
    EXPECT_EQ(rho, conic->GetRho());
}

TEST_F(DrawingTest, TheConicPlaneTakesTheConstructionPlanesAxes)
{
    CRefPtr<GeometryFactoryBase> factory = Make(L"conic");
    auto* conic = static_cast<ConicFactory*>(factory.Get());
    const BaseParamPlane<double> cplane({0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    SetPoint(factory, 0, {0, 0, 0});
    SetPoint(factory, 1, {4, 0, 0});
    BaseParamPlane<double> frame;
    EXPECT_FALSE(conic->GetConicPlane(cplane, frame));
    SetPoint(factory, 2, {2, 3, 0});
    ASSERT_TRUE(conic->GetConicPlane(cplane, frame));
    EXPECT_EQ(cplane.xaxis, frame.xaxis);
    EXPECT_EQ(cplane.zaxis, frame.zaxis);
    // A plane standing on the construction plane's x axis: its front plane, z along −y.
    SetPoint(factory, 2, {0, 3, 2});
    SetPoint(factory, 1, {0, 4, 0});
    SetPoint(factory, 0, {0, 0, 3});
    ASSERT_TRUE(conic->GetConicPlane(cplane, frame));
    EXPECT_EQ(cplane.xaxis, frame.xaxis);
    EXPECT_EQ(-cplane.yaxis, frame.zaxis);
    // Collinear points give no plane.
    SetPoint(factory, 2, {0, 2, 1.5});
    EXPECT_FALSE(conic->GetConicPlane(cplane, frame));
}

TEST_F(DrawingTest, TheTanTanApexIsWhereTheTangentsAtTheSnappedCurvesMeet)
{
    const CRefPtr<Curve> first(CreateLineCurve({0, 0, 0}, {2, 0, 0}));
    const CRefPtr<Curve> second(CreateLineCurve({5, 1, 0}, {5, 3, 0}));
    CRefPtr<GeometryFactoryBase> factory = Make(L"conic");
    auto pick = [&](size_t index, const Curve* curve, const Point3& point, ObjectSnap_Type kind)
    {
        OsnapPoint snap(kind, point);
        snap.object = curve->GetSegment(0);
        snap.parameter = curve->GetSegment(0)->GetCurve()->GetNaturalInterval().GetMin();
        snap.otherParameter = 0;
        factory->SetInput(index, QorVariant(static_cast<QorScriptable*>(CreatePickedPoint(point, {}, {snap}, nullptr))));
    };
    pick(0, first, {0, 0, 0}, 3);  // "End"
    pick(1, second, {5, 1, 0}, 3); // "End"
    Point3 apex;
    ASSERT_TRUE(static_cast<ConicFactory*>(factory.Get())->FindTanTanPoint(apex));
    EXPECT_TRUE(Near(apex, {5, 0, 0}));
    // Snaps that tell no tangent ("Cen", "Pt") are passed over.
    pick(1, second, {5, 1, 0}, 11);
    EXPECT_FALSE(static_cast<ConicFactory*>(factory.Get())->FindTanTanPoint(apex));
}
} // namespace
