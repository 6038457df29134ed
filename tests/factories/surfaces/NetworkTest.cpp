// Network surfaces: a network of iso-curves cut from a known bicubic surface gives that surface back,
// whether the curves come sorted or as one unordered set in mixed directions (sorted, oriented and the
// records written back); "exact" mode gives OCCT's Coons patch of the boundary; curves that do not meet
// are refused with nothing committed, and a sort that stops leaves the user's lists as they were.

#include "SurfaceFixture.h"

#include "database/GeometryDatabase.h"
#include "factories/surfaces/NetworkFactory.h"
#include "factories/surfaces/SurfaceInputs.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveOrientation.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCoonsPatch.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <GeomFill_BSplineCurves.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// A bicubic Bézier patch over [0, 3] × [0, 2] with a bump and a twist.
const Point3 c_Net[4][4] = {
    {{0, 0, 0}, {0, 0.7, 0.4}, {0, 1.3, -0.2}, {0, 2, 0.1}},
    {{1, 0, 0.3}, {1, 0.7, 1.2}, {1, 1.3, 0.9}, {1, 2, -0.3}},
    {{2, 0, -0.2}, {2, 0.7, 0.8}, {2, 1.3, 1.5}, {2, 2, 0.2}},
    {{3, 0, 0.1}, {3, 0.7, -0.3}, {3, 1.3, 0.2}, {3, 2, 0.4}},
};

double Bernstein(int i, double t)
{
    static const double c[4] = {1, 3, 3, 1};
    return c[i] * std::pow(t, i) * std::pow(1 - t, 3 - i);
}

Point3 PatchPoint(double u, double v)
{
    Point3 p;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            p = p + c_Net[i][j] * (Bernstein(i, u) * Bernstein(j, v));
    return p;
}

// The patch's iso-curve at u (alongV) or at v, as a cubic Bézier curve.
Curve* IsoCurve(double t, bool alongV)
{
    Point3 points[4];
    for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l)
            points[k] = points[k] + (alongV ? c_Net[l][k] : c_Net[k][l]) * Bernstein(l, t);
    return CreateUniformCurve(points, 4, 3);
}

std::vector<CRefPtr<Curve>> IsoCurves(int count, bool alongV)
{
    std::vector<CRefPtr<Curve>> curves;
    for (int k = 0; k < count; ++k)
        curves.emplace_back(IsoCurve(double(k) / (count - 1), alongV));
    return curves;
}

std::vector<GeomObjectBase*> Objects(const std::vector<CRefPtr<Curve>>& curves)
{
    return std::vector<GeomObjectBase*>(curves.begin(), curves.end());
}

// The largest distance of the patch's points on a grid from the shape.
double PatchOffShape(const TopoDS_Shape& shape)
{
    double worst = 0;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            worst = std::max(worst, PointOffShape(PatchPoint(i / 8.0, j / 8.0), shape));
    return worst;
}

class NetworkTest : public SurfaceTest
{
protected:
    static CRefPtr<GeometryFactoryBase> Network(const std::vector<GeomObjectBase*>& u,
                                                const std::vector<GeomObjectBase*>& v = {})
    {
        CRefPtr<GeometryFactoryBase> factory = WithList(L"network", u);
        if (!v.empty())
        {
            CRefPtr<ObjectList> list(CreateObjectList());
            for (GeomObjectBase* object : v)
                list->Add(object);
            factory->SetObjectListInput(1, list);
        }
        return factory;
    }
    static std::vector<Curve*> ListCurves(GeometryFactoryBase* factory, size_t index)
    {
        CRefPtr<ObjectList> list;
        std::vector<Curve*> curves;
        if (factory->GetObjectListInput(index, list) && list)
            list->GetCurves(curves);
        return curves;
    }
};

TEST_F(NetworkTest, IsoCurvesOfABicubicPatchGiveThePatchBack)
{
    for (int count : {3, 5})
    {
        SCOPED_TRACE(count);
        const std::vector<CRefPtr<Curve>> u = IsoCurves(count, true), v = IsoCurves(count, false);
        CRefPtr<GeometryFactoryBase> factory = Network(Objects(u), Objects(v));
        const CRefPtr<BRep> brep = OneBRep(Calculate(factory));
        ASSERT_TRUE(brep);
        const TopoDS_Shape shape = ShapeOf(*brep);
        EXPECT_TRUE(AnalyzerAccepts(shape));
        // The surface follows every curve of the network within the fitting tolerances (a few ten
        // thousandths of the patch's size); between them it follows the patch as closely as lofts across
        // three or five curves can follow a cubic.
        for (const auto* set : {&u, &v})
            for (const CRefPtr<Curve>& curve : *set)
                EXPECT_LT(CurveOffShape(*curve, shape), 1e-3);
        EXPECT_LT(PatchOffShape(shape), count == 3 ? 0.05 : 0.005);
        EXPECT_TRUE(brep->HasFlag(ObjectFlags::UpdateWithHistory));
        // Given without orientations, the sets were sorted and records written for every curve.
        for (size_t index : {2u, 3u})
        {
            std::vector<CurveOrientationData> records;
            ASSERT_TRUE(factory->GetOrientationListInput(index, records));
            EXPECT_EQ(size_t(count), records.size());
        }
    }
}

TEST_F(NetworkTest, OneUnorderedSetInMixedDirectionsIsSortedOrientedAndWrittenBack)
{
    std::vector<CRefPtr<Curve>> all = IsoCurves(5, true);
    for (const CRefPtr<Curve>& v : IsoCurves(5, false))
        all.push_back(v);
    // Every third curve runs backwards, and the set is shuffled.
    for (size_t i = 0; i < all.size(); i += 3)
        all[i] = CreateReversedCurve(all[i].Get());
    std::mt19937 random(7);
    std::shuffle(all.begin(), all.end(), random);
    CRefPtr<GeometryFactoryBase> factory = Network(Objects(all));
    const CRefPtr<BRep> brep = OneBRep(Calculate(factory));
    ASSERT_TRUE(brep);
    EXPECT_TRUE(AnalyzerAccepts(ShapeOf(*brep)));
    for (const CRefPtr<Curve>& curve : all)
        EXPECT_LT(CurveOffShape(*curve, ShapeOf(*brep)), 1e-3);
    EXPECT_LT(PatchOffShape(ShapeOf(*brep)), 0.005);

    const std::vector<Curve*> u = ListCurves(factory, 0), v = ListCurves(factory, 1);
    ASSERT_EQ(5u, u.size());
    ASSERT_EQ(5u, v.size());
    std::vector<CurveOrientationData> uRecords, vRecords;
    ASSERT_TRUE(factory->GetOrientationListInput(2, uRecords));
    ASSERT_TRUE(factory->GetOrientationListInput(3, vRecords));
    ASSERT_EQ(5u, uRecords.size());
    ASSERT_EQ(5u, vRecords.size());
    // Each set is ordered across the other and, with the records applied, all its curves run one way.
    const auto start = [](const Curve* c, const CurveOrientationData& r) { return r.flipped ? c->GetEndPoint() : c->GetStartPoint(); };
    const auto end = [](const Curve* c, const CurveOrientationData& r) { return r.flipped ? c->GetStartPoint() : c->GetEndPoint(); };
    for (const auto* set : {&u, &v})
    {
        const std::vector<CurveOrientationData>& records = set == &u ? uRecords : vRecords;
        for (size_t i = 1; i < 5; ++i)
        {
            const Point3 along = end((*set)[0], records[0]) - start((*set)[0], records[0]);
            EXPECT_GT((end((*set)[i], records[i]) - start((*set)[i], records[i])).Dot(along), 0);
        }
        const Point3 first = start((*set)[0], records[0]);
        for (size_t i = 2; i < 5; ++i)
            EXPECT_GT((start((*set)[i], records[i]) - first).Length(),
                      (start((*set)[i - 1], records[i - 1]) - first).Length());
    }

    // Records of the wrong length make nothing, and the sort does not run again over them.
    uRecords.pop_back();
    StoreOrientationList(*factory, 2, uRecords);
    EXPECT_TRUE(Calculate(factory).empty());
    std::vector<CurveOrientationData> kept;
    ASSERT_TRUE(factory->GetOrientationListInput(2, kept));
    EXPECT_EQ(4u, kept.size());
}

TEST_F(NetworkTest, ASortThatStopsLeavesTheListsAsTheyWere)
{
    // A closed curve and two open ones that share no pole: split into one U and two V curves, whose
    // directions cannot be decided against a single curve.
    const std::vector<CRefPtr<Curve>> curves = {CreateLineCurve({0, 0, 0}, {3, 0, 0}), Circle({1, 1, 0}, 2),
                                                CreateLineCurve({0, 5, 0}, {3, 6, 0})};
    CRefPtr<GeometryFactoryBase> factory = Network(Objects(curves));
    EXPECT_TRUE(Calculate(factory).empty());
    const std::vector<Curve*> u = ListCurves(factory, 0);
    ASSERT_EQ(3u, u.size());
    EXPECT_TRUE(std::equal(u.begin(), u.end(), curves.begin(), [](Curve* a, const CRefPtr<Curve>& b) { return a == b.Get(); }));
    EXPECT_TRUE(ListCurves(factory, 1).empty());
    std::vector<CurveOrientationData> records;
    EXPECT_FALSE(factory->GetOrientationListInput(2, records) && !records.empty());

    // Two curves alone: nothing to split, nothing made.
    EXPECT_TRUE(Calculate(Network(Objects({curves[0], curves[2]}))).empty());
}

TEST_F(NetworkTest, CurvesThatDoNotMeetAreRefusedWithNothingCommitted)
{
    const std::vector<CRefPtr<Curve>> u = IsoCurves(3, true);
    std::vector<CRefPtr<Curve>> v = IsoCurves(3, false);
    // The middle V curve lifted off the U curves.
    std::vector<Point3> points = v[1]->GetControlPoints();
    for (Point3& p : points)
        p.z += 0.5;
    v[1] = CreateUniformCurve(points.data(), points.size(), 3);
    EXPECT_TRUE(Calculate(Network(Objects(u), Objects(v))).empty());

    std::vector<GeomObjectBase*> objects = Objects(u);
    for (GeomObjectBase* object : Objects(v))
        objects.push_back(object);
    AddSelected(objects);
    RunCommand(L"Network");
    EXPECT_TRUE(ScriptErrors().empty());
    EXPECT_EQ(6u, m_Database->GetObjectCount());
    EXPECT_TRUE(CalculationFailedShown());
}

TEST_F(NetworkTest, CommandMakesTheSurfaceWithUndoRedoAndHistory)
{
    const std::vector<CRefPtr<Curve>> u = IsoCurves(3, true), v = IsoCurves(3, false);
    std::vector<GeomObjectBase*> objects = Objects(u);
    for (GeomObjectBase* object : Objects(v))
        objects.push_back(object);
    AddSelected(objects);
    RunCommand(L"Network");
    ASSERT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
    ASSERT_EQ(7u, ShownObjects().size());
    const CRefPtr<GeomObjectBase> surface(ShownObjects().back());
    ASSERT_TRUE(dynamic_cast<const BRep*>(surface.Get()));
    EXPECT_TRUE(surface->HasHistory());
    Undo();
    EXPECT_EQ(6u, ShownObjects().size());
    Redo();
    ASSERT_EQ(7u, ShownObjects().size());
    EXPECT_EQ(surface.Get(), ShownObjects().back());

    // A single curve moved off the others leaves no network; moving all of them keeps one, and the
    // surface is rebuilt where they went.
    for (GeomObjectBase* object : ShownObjects())
        object->SetSelected(false);
    for (GeomObjectBase* object : objects)
        object->SetSelected(true);
    RunCommand(L"Move", {Pick({0, 0, 0}), Pick({0, 0, 2})});
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(7u, shown.size());
    const auto* rebuilt = dynamic_cast<const BRep*>(shown.back());
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(surface.Get(), rebuilt);
    for (int i = 0; i < 6; ++i)
        EXPECT_LT(CurveOffShape(*CastToCurve(shown[size_t(i)]), ShapeOf(*rebuilt)), 1e-3);
    EXPECT_LT(PointOffShape(PatchPoint(0.5, 0.5) + Point3{0, 0, 2}, ShapeOf(*rebuilt)), 0.05);
    EXPECT_GT(PointOffShape(PatchPoint(0.5, 0.5), ShapeOf(*rebuilt)), 1);
}

TEST_F(NetworkTest, ExactModeGivesOCCTsCoonsPatchOfTheBoundary)
{
    // Four boundary lines of a twisted quadrilateral: the Coons patch is the bilinear saddle.
    const Point3 a{0, 0, 0}, b{2, 0, 0.5}, c{2, 1.5, 0}, d{0, 1.5, 1};
    const std::vector<CRefPtr<Curve>> sides = {CreateLineCurve(a, b), CreateLineCurve(c, b), CreateLineCurve(c, d),
                                               CreateLineCurve(a, d)};
    CRefPtr<GeometryFactoryBase> factory = Network(Objects({sides[0], sides[2]}), Objects({sides[1], sides[3]}));
    factory->SetInput(4, QorVariant(L"Exact"));
    const CRefPtr<BRep> brep = OneBRep(Calculate(factory));
    ASSERT_TRUE(brep);
    const TopoDS_Shape shape = ShapeOf(*brep);
    EXPECT_TRUE(AnalyzerAccepts(shape));
    // OCCT's filler asks for four poles a side: the lines go to it as cubics.
    std::vector<Handle(Geom_BSplineCurve)> occt;
    for (const CRefPtr<Curve>& side : sides)
    {
        occt.push_back(Handle(Geom_BSplineCurve)::DownCast(OcctGeometry(*side->GetJoinedSpline()).Nurbs()->Copy()));
        occt.back()->IncreaseDegree(3);
    }
    GeomFill_BSplineCurves coons(occt[0], occt[1], occt[2], occt[3], GeomFill_CoonsStyle);
    const Handle(Geom_BSplineSurface)& expected = coons.Surface();
    double worst = 0;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
        {
            const gp_Pnt p = expected->Value(i / 8.0, j / 8.0);
            worst = std::max(worst, PointOffShape({p.X(), p.Y(), p.Z()}, shape));
        }
    EXPECT_LT(worst, 1e-9);
    EXPECT_NEAR(AreaOf(BRepBuilderAPI_MakeFace(expected, 1e-9).Face()), AreaOf(shape), 1e-9);

    // Three sides: the fourth is the point where the chain closes; the patch of a straight-sided triangle
    // is the flat triangle.
    CRefPtr<GeometryFactoryBase> three = Network(Objects({sides[0], sides[1]}), Objects({CreateLineCurve(c, a)}));
    three->SetInput(4, QorVariant(L"exact"));
    const CRefPtr<BRep> triangle = OneBRep(Calculate(three));
    ASSERT_TRUE(triangle);
    EXPECT_TRUE(AnalyzerAccepts(ShapeOf(*triangle)));
    EXPECT_NEAR((b - a).Cross(c - a).Length() / 2, AreaOf(ShapeOf(*triangle)), 1e-9);

    // Sides that do not close a loop make no patch.
    const CRefPtr<Curve> lifted(CreateLineCurve(a + Point3{0, 0, 0.3}, d));
    IwBSplineSurface* none = nullptr;
    EXPECT_NE(IW_SUCCESS, IwCreateCoonsPatch(*GetIwContext(), 1e-6, {sides[0]->GetJoinedSpline(), sides[1]->GetJoinedSpline(),
                                                               sides[2]->GetJoinedSpline(), lifted->GetJoinedSpline()},
                                             none));
    EXPECT_FALSE(none);

    // Which inputs can make a Coons patch.
    const CRefPtr<Curve> circle(Circle({}, 1));
    const struct
    {
        std::vector<GeomObjectBase*> u;
        bool coons;
    } cases[] = {
        {Objects(sides), true},
        {Objects({sides[0], sides[1], sides[2]}), true},
        {Objects({sides[0], sides[1]}), false},
        {{sides[0].Get(), sides[1].Get(), sides[2].Get(), sides[3].Get(), circle.Get()}, false},
        {{sides[0].Get(), sides[1].Get(), circle.Get()}, false},
    };
    for (const auto& c : cases)
    {
        CRefPtr<GeometryFactoryBase> f = Network(c.u);
        EXPECT_TRUE(f->ScriptableGetFuncData().getters.count(L"candocoonspatch"));
        std::vector<Curve*> collected;
        EXPECT_EQ(c.coons, static_cast<NetworkFactory*>(f.Get())->CanDoCoonsPatch(collected)) << c.u.size();
    }
}
} // namespace
