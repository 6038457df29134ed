// The intersect, project and isocurve commands launched from their scripts through the command manager,
// against OCCT's own section, projection and isoparametric curves of the same shapes: the same closed and
// open pieces, every point within the model tolerance, the same lengths; and one undo of each command.

#include "CommandsHereFixture.h"
#include "SectionPeer.h"
#include "editing/OcctPeer.h"
#include "../../tessellation/OcctSolids.h"

#include "database/GeometryDatabase.h"
#include "database/UndoManager.h"
#include "factories/surfaces/MergeTolerances.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "runtime/Settings.h"
#include "runtime/Units.h"
#include "factories/curvesfrom/ProjectFactory.h"
#include "commands/FactoryRegistry.h"
#include "database/ObjectList.h"
#include "script/MethodArgs.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepProj_Projection.hxx>
#include <Bnd_Box.hxx>
#include <GC_MakeCircle.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <functional>

namespace
{
using Pick = CommandScriptTest::Pick;

// One named pair of shapes to intersect. The pair sits behind a function, so its solids are built
// or moved into place when the test reaches the case, and the name labels the failures of that
// case.
struct SectionCase
{
    std::string name;
    std::function<std::pair<TopoDS_Shape, TopoDS_Shape>()> shapes;
};

// The plane is z = 5 - 0.2(x - 5) - 0.1(y - 5), so over a box from 0 to 10 its height runs from
// 6.5 at the corner (0, 0) to 3.5 at (10, 10). It cuts the four side walls and misses top and
// bottom, which gives one closed loop. The trims of 20 each way reach past the box, so the
// square's own border does not cut that loop open.
TopoDS_Shape TiltedSquare()
{
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(5, 5, 5), gp_Dir(0.2, 0.1, 1)), -20, 20, -20, 20).Face();
}

// The second model solid scaled and moved onto the first, so that the two cross.
std::pair<TopoDS_Shape, TopoDS_Shape> Overlaid(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    Bnd_Box boxA, boxB;
    BRepBndLib::Add(a, boxA);
    BRepBndLib::Add(b, boxB);
    const gp_Pnt ca = (boxA.CornerMin().XYZ() + boxA.CornerMax().XYZ()) / 2;
    const gp_Pnt cb = (boxB.CornerMin().XYZ() + boxB.CornerMax().XYZ()) / 2;
    gp_Trsf scale, move;
    // SquareExtent is the squared diagonal of a box, so the root of the ratio is a ratio of
    // lengths: diagonals of 10 and 40 give sqrt(100 / 1600) = 0.25, and both solids end up about
    // the same size.
    scale.SetScale(cb, std::sqrt(boxA.SquareExtent() / boxB.SquareExtent()));
    // The centre of the second solid goes a quarter of the first one's diagonal past the first
    // centre. For a first box from 0 to 10 that is from (5, 5, 5) to (7.5, 7.5, 7.5), so the boxes
    // overlap without coinciding.
    move.SetTranslation(cb, ca.Translated(gp_Vec(boxA.CornerMin(), boxA.CornerMax()) * 0.25));
    // The product applies the scale first. Scaling about cb leaves cb where it is, so the move,
    // which was worked out from cb, still carries the centre to the intended place.
    return {a, BRepBuilderAPI_Transform(b, move * scale, true).Shape()};
}

// The hand-made cases have known answers. The cylinder of radius 2 runs right through the one of
// radius 3 and leaves two closed loops, with its axis lifted by 0.5 so that they are not symmetric
// about z = 0. The sphere of radius 5 meets the torus in two circles, at z of about 0.91 and
// -0.91. The model files then add pairs of less regular solids.
std::vector<SectionCase> SectionCases()
{
    std::vector<SectionCase> cases = {
        {"plane through a box", [] { return std::pair(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), TiltedSquare()); }},
        {"two crossing cylinders",
         []
         {
             return std::pair(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -10), gp_Dir(0, 0, 1)), 3, 20).Shape(),
                              BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-10, 0, 0.5), gp_Dir(1, 0, 0)), 2, 20).Shape());
         }},
        {"sphere and torus",
         [] { return std::pair(BRepPrimAPI_MakeSphere(5).Shape(), BRepPrimAPI_MakeTorus(4.5, 1).Shape()); }},
    };
    const std::vector<std::string> files = occt_solids::ModelFiles();
    std::vector<TopoDS_Shape> solids;
    for (const std::string& file : files)
        for (const auto& [name, solid] : occt_solids::ModelSolids(file))
        {
            solids.push_back(solid);
            // Just the first solid of each file is taken, so that a pair joins solids from two
            // different files.
            break;
        }
    // Solids pair up as 0 and 1, 2 and 3, 4 and 5, which makes three pairs at most, and an odd one
    // left at the end is dropped: five solids give "models 0" and "models 2". The lambda holds
    // copies of the shapes because the vector is gone by the time it is called.
    for (size_t i = 0; i + 1 < solids.size() && i < 6; i += 2)
        cases.push_back({"models " + std::to_string(i), [a = solids[i], b = solids[i + 1]] { return Overlaid(a, b); }});
    return cases;
}

class CurvesFromTest : public CommandsHereTest
{
protected:
    // What a command made is found by elimination: the objects now in the database that are not
    // among the originals and are of type T. Leaving out an original of type T would count it as a
    // result. With GeomObjectBase as T it returns every new object, which is how the tests show
    // that nothing was made. The pointers own nothing, so they should be fetched again after an
    // undo or another command.
    template <class T> std::vector<T*> Results(const std::vector<GeomObjectBase*>& originals) const
    {
        std::vector<T*> results;
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
            if (std::find(originals.begin(), originals.end(), object.Get()) == originals.end())
                if (T* result = dynamic_cast<T*>(object.Get()))
                    results.push_back(result);
        return results;
    }

    // The curves match OCCT's pieces: as many closed and open chains, every point near, the same length
    // within 1e-5 (the knots removable within the tolerance are removed, which moves the curves that much).
    static void ExpectSameChains(const std::vector<Curve*>& curves, const TopoDS_Shape& expected, double tolerance,
                                 const std::string& what)
    {
        // The tolerance passed in decides just how far apart OCCT's edge ends may be and still be
        // joined into one chain. The distance of the curves is held to the model tolerance
        // instead.
        const peer::Chains chains = peer::ChainsOf(expected, tolerance);
        int closed = 0, open = 0;
        double length = 0;
        for (const Curve* curve : curves)
        {
            (curve->IsClosed() ? closed : open)++;
            length += peer::Length(*curve);
            // The distance is measured one way, from the command's curve to OCCT's section, so a
            // missing or doubled piece would pass here. The counts and the total length below
            // catch those.
            EXPECT_LE(peer::FarthestFrom(*curve, expected), GetTolerance()) << what;
        }
        EXPECT_EQ(closed, chains.closed) << what;
        EXPECT_EQ(open, chains.open) << what;
        // The allowance is relative: a section 100 long may differ by 0.001. When nothing is
        // expected it is zero, and the curves must have no length at all.
        EXPECT_NEAR(length, chains.length, 1e-5 * chains.length) << what;
    }
};

TEST_F(CurvesFromTest, IntersectedBRepsGiveOcctsSectionJoinedIntoChains)
{
    for (const SectionCase& c : SectionCases())
    {
        const auto [a, b] = c.shapes();
        BRep* first = static_cast<BRep*>(AddSelected(peer::FromShape(a)));
        BRep* second = static_cast<BRep*>(AddSelected(peer::FromShape(b)));
        ASSERT_TRUE(first && second) << c.name;
        double tolerance = 0, angle = 0;
        // These tolerances come from the two B-reps themselves, so OCCT's section below is made
        // with a fuzzy value that suits the pair instead of a fixed one.
        GetBooleanTolerances(first->GetIwBrep(), second->GetIwBrep(), 0, tolerance, angle);
        // OCCT gets the shapes read back from the B-reps, not a and b, so that both sides of the
        // comparison work on the same geometry and a difference from the conversion does not count
        // against the command.
        const TopoDS_Shape expected = peer::Section(peer::ShapeOf(*first), peer::ShapeOf(*second), tolerance);

        RunCommand(L"Intersect");
        EXPECT_TRUE(ScriptErrors().empty()) << c.name;
        const std::vector<Curve*> curves = Results<Curve>({first, second});
        // Solids from the model files may miss each other even after they are moved together. The
        // command must then make nothing, and must make something whenever OCCT finds a section.
        EXPECT_EQ(curves.empty(), peer::ChainsOf(expected, tolerance).length == 0) << c.name;
        RecordProperty(c.name, std::to_string(curves.size()) + " curves");
        // Chaining is looser than the section, at ten times its tolerance, so that edge ends which
        // meet within the fuzzy value are still joined and the counts compare whole chains.
        ExpectSameChains(curves, expected, 10 * tolerance, c.name);
        for (const Curve* curve : curves)
            EXPECT_TRUE(curve->IsSelected()) << c.name;
        Undo();
        // A single undo has to take away every curve of the command, and the search is for any
        // object type so that a leftover of another kind shows too.
        EXPECT_TRUE(Results<GeomObjectBase>({first, second}).empty()) << c.name << " undone";
        // The command works on the selection, so shapes left from this case would be intersected
        // with those of the next.
        Clear();
    }
}

TEST_F(CurvesFromTest, IntersectedCurvesGivePointsOnTheFirstCurve)
{
    // Three lines through one spot: each pair gives its point there.
    std::vector<GeomObjectBase*> lines = {
        AddSelected(CreateLineCurve(BasePoint3D<double>{-1, 0, 0}, BasePoint3D<double>{1, 0, 0})),
        AddSelected(CreateLineCurve(BasePoint3D<double>{0, -1, 0}, BasePoint3D<double>{0, 1, 0})),
        AddSelected(CreateLineCurve(BasePoint3D<double>{-1, -1, 0}, BasePoint3D<double>{1, 1, 0}))};
    RunCommand(L"Intersect");
    std::vector<PointObject*> points = Results<PointObject>(lines);
    // Three lines make three pairs, and each pair keeps its own point although all three lie at
    // the origin: coinciding points of different pairs are not merged.
    ASSERT_EQ(points.size(), 3u);
    for (const PointObject* point : points)
        EXPECT_LT(point->GetPoint().Length(), 1e-9);
    Clear();

    // A line piercing a box and crossing an edge of it: one point per place, the edge's two faces once.
    GeomObjectBase* box = AddSelected(CreateBox({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 10, 10, 10));
    // This line enters the box at (0, 5, 5) and leaves at (10, 5, 5). The diagonal passes through
    // the upright edges at (0, 0, 5) and (10, 10, 5), where it touches two faces at once, and
    // crosses this line at (5, 5, 5).
    GeomObjectBase* line = AddSelected(CreateLineCurve(BasePoint3D<double>{-5, 5, 5}, BasePoint3D<double>{15, 5, 5}));
    GeomObjectBase* diagonal =
        AddSelected(CreateLineCurve(BasePoint3D<double>{-5, -5, 5}, BasePoint3D<double>{15, 15, 5}));
    RunCommand(L"Intersect");
    points = Results<PointObject>({box, line, diagonal});
    std::vector<BasePoint3D<double>> at;
    for (const PointObject* point : points)
        at.push_back(point->GetPoint());
    const std::vector<BasePoint3D<double>> expected = {{0, 5, 5}, {10, 5, 5}, {0, 0, 5}, {10, 10, 5}, {5, 5, 5}};
    // Five distinct places are expected, so an equal count together with a match for each place
    // rules out a second point at an edge.
    ASSERT_EQ(at.size(), expected.size());
    for (const BasePoint3D<double>& point : expected)
        EXPECT_TRUE(std::any_of(at.begin(), at.end(), [&](const auto& p) { return (p - point).Length() < 1e-6; }))
            << point.x << ", " << point.y << ", " << point.z;
    Clear();

    // A line and one face of a box: only where it pierces that face.
    auto* solid = static_cast<BRep*>(CreateBox({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 10, 10, 10));
    // The box is added without being selected. Only one of its faces is selected below, so the
    // entry point at x = 0 must not appear.
    m_Database->AddObject(solid);
    line = AddSelected(CreateLineCurve(BasePoint3D<double>{-5, 5, 5}, BasePoint3D<double>{15, 5, 5}));
    Face* pierced = nullptr;
    for (const CRefPtr<Face>& face : solid->GetFaces())
        if (face->IsPointOnFace({10, 5, 5}))
            pierced = face;
    ASSERT_TRUE(pierced);
    pierced->SetSelected(true);
    RunCommand(L"Intersect");
    points = Results<PointObject>({solid, line});
    ASSERT_EQ(points.size(), 1u);
    EXPECT_LT((points.front()->GetPoint() - BasePoint3D<double>{10, 5, 5}).Length(), 1e-6);
    Clear();
}

// Two selections are tried: two faces of the box, then one of those faces together with the box
// that owns it. Without the rule, faces that share an edge could give that edge back as a curve.
TEST_F(CurvesFromTest, FacesOfOneBRepNeverIntersect)
{
    auto* box = static_cast<BRep*>(CreateBox({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 10, 10, 10));
    m_Database->AddObject(box);
    box->GetFaces()[0]->SetSelected(true);
    box->GetFaces()[1]->SetSelected(true);
    RunCommand(L"Intersect");
    EXPECT_TRUE(Results<Curve>({box}).empty());
    // The second face is dropped from the selection before the whole box is added, so the second
    // run pairs one face with its own B-rep and nothing else.
    box->GetFaces()[1]->SetSelected(false);
    box->SetSelected(true);
    RunCommand(L"Intersect");
    EXPECT_TRUE(Results<Curve>({box}).empty()) << "a face and its own B-rep";
}

// Each block clears the database and selects a new pair of curves. The first three pairs do not
// meet in space and give curves, the fourth does meet and gives points, and the last has no second
// view direction to work with.
TEST_F(CurvesFromTest, TwoViewsGiveTheCurveBothShowOnlyWhenNothingCrossed)
{
    // A circle in the top view and one in the front view that do not touch: the curves where the upright
    // cylinder and the lying one cross.
    GeomObjectBase* top = AddSelected(CreateCircleCurve({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 5, nullptr));
    GeomObjectBase* front =
        AddSelected(CreateCircleCurve({{0, 20, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, 4, nullptr));
    RunCommand(L"Intersect");
    const std::vector<Curve*> curves = Results<Curve>({top, front});
    ASSERT_FALSE(curves.empty());
    // The cylinders reach 30 each way while their crossing stays within 5 of the origin, so the
    // end caps add nothing to the section. The lying one, of radius 4, passes right through the
    // one of radius 5 and gives two loops.
    const TopoDS_Shape expected =
        peer::Section(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -30), gp_Dir(0, 0, 1)), 5, 60).Shape(),
                      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, -30, 0), gp_Dir(0, 1, 0)), 4, 60).Shape(), 1e-7);
    double length = 0;
    for (const Curve* curve : curves)
    {
        EXPECT_LE(peer::FarthestFrom(*curve, expected), GetTolerance());
        length += peer::Length(*curve);
    }
    EXPECT_NEAR(length, peer::ChainsOf(expected, 1e-3).length, 1e-4 * length);
    // The curves stand in for crossing points, so no point may come with them.
    EXPECT_TRUE(Results<PointObject>({top, front}).empty());
    Clear();

    // An outline in the top view and a straight line in the front view: the ellipse where the upright
    // cylinder meets the plane the line is swept into.
    top = AddSelected(CreateCircleCurve({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 5, nullptr));
    front = AddSelected(CreateLineCurve(BasePoint3D<double>{-10, 20, -3}, BasePoint3D<double>{10, 20, 3}));
    RunCommand(L"Intersect");
    // The lambda captures by reference, so it follows top and front when they are assigned again
    // for the two lines. A failed ASSERT inside it leaves the lambda alone, and the test goes on.
    auto expectOn = [&](const std::function<double(const BasePoint3D<double>&)>& off, const char* what)
    {
        const std::vector<Curve*> made = Results<Curve>({top, front});
        ASSERT_FALSE(made.empty()) << what;
        for (const Curve* curve : made)
            for (int k = 0; k <= 20; ++k)
            {
                const IwExtent1d domain = curve->GetDomain();
                const BasePoint3D<double> p = curve->EvaluatePoint(domain.min + (domain.max - domain.min) * k / 20);
                EXPECT_LT(off(p), GetTolerance()) << what << " at " << p.x << ", " << p.y << ", " << p.z;
            }
    };
    // The sum is zero only where both terms are: on the cylinder of radius 5 and on the plane z =
    // 0.3x that the line from (-10, 20, -3) to (10, 20, 3) sweeps out along y. The point (5, 0,
    // 1.5) is on both.
    expectOn([](const BasePoint3D<double>& p) { return std::abs(std::hypot(p.x, p.y) - 5) + std::abs(p.z - 0.3 * p.x); },
             "circle and line");
    Clear();

    // Two lines, one in the top view and one in the front view: the line in space both show.
    top = AddSelected(CreateLineCurve(BasePoint3D<double>{-10, -5, 0}, BasePoint3D<double>{10, 5, 0}));
    front = AddSelected(CreateLineCurve(BasePoint3D<double>{-10, 30, -3}, BasePoint3D<double>{10, 30, 3}));
    RunCommand(L"Intersect");
    // The top view fixes y = 0.5x and the front view z = 0.3x, so the line in space runs through
    // the origin and, for example, (10, 5, 3).
    expectOn([](const BasePoint3D<double>& p) { return std::abs(p.y - 0.5 * p.x) + std::abs(p.z - 0.3 * p.x); },
             "two lines");
    Clear();

    // Crossing in space: the crossing points, never the fallback.
    top = AddSelected(CreateCircleCurve({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 5, nullptr));
    front = AddSelected(CreateCircleCurve({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, 5, nullptr));
    RunCommand(L"Intersect");
    // The circles lie in the xy and xz planes about the same centre and meet at (5, 0, 0) and (-5,
    // 0, 0).
    EXPECT_EQ(Results<PointObject>({top, front}).size(), 2u);
    EXPECT_TRUE(Results<Curve>({top, front}).empty());
    Clear();

    // Parallel views: nothing.
    top = AddSelected(CreateCircleCurve({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 5, nullptr));
    front = AddSelected(CreateCircleCurve({{1, 0, 10}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 5, nullptr));
    RunCommand(L"Intersect");
    // Both circles face along z, so there is no second view to combine, and neither points nor
    // curves may appear.
    EXPECT_TRUE(Results<GeomObjectBase>({top, front}).empty());
}

TEST_F(CurvesFromTest, ProjectedCircleOverASphereMatchesOcctsProjection)
{
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(5).Shape();
    BRep* target = peer::FromShape(sphere);
    m_Database->AddObject(target);
    GeomObjectBase* circle =
        AddSelected(CreateCircleCurve({{1, 0.5, 10}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, nullptr));
    GeomObjectBase* point = AddSelected(CreatePointObject({1, 1, 10}));
    // The target is in the database but not selected. It reaches the command through the pick,
    // which keeps it apart from the selected circle and point that are to be projected.
    RunCommand(L"Project", {}, {ObjectPick{{target}, L"done"}});
    EXPECT_TRUE(ScriptErrors().empty());

    const TopoDS_Edge edge =
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(1, 0.5, 10), gp_Dir(0, 0, 1)), 2)).Edge();
    // No direction is given to the command, so it has to find z from the plane of the circle for
    // its result to agree with this projection.
    const TopoDS_Shape expected = BRepProj_Projection(edge, peer::ShapeOf(*target), gp_Dir(0, 0, 1)).Shape();
    const std::vector<Curve*> curves = Results<Curve>({circle, target});
    // The circle stays within sqrt(1.25) + 2, about 3.12, of the z axis and so inside the sphere's
    // radius of 5. It lands whole on the upper and on the lower half, as two closed curves.
    EXPECT_EQ(curves.size(), 2u);
    ExpectSameChains(curves, expected, 1e-3, "circle over a sphere");
    for (const Curve* curve : curves)
        EXPECT_TRUE(curve->HasFlag(ObjectFlags::UpdateWithHistory));

    std::vector<PointObject*> points = Results<PointObject>({point});
    ASSERT_EQ(points.size(), 2u) << "a point projected both ways through the sphere";
    for (const PointObject* projected : points)
    {
        const BasePoint3D<double> p = projected->GetPoint();
        EXPECT_NEAR(p.Length(), 5, 1e-6);
        // Above (1, 1) the sphere of radius 5 has z² = 25 - 1 - 1 = 23, so the two points lie at
        // about 4.796 and -4.796.
        EXPECT_NEAR(std::abs(p.z), std::sqrt(23.0), 1e-6);
    }
    Undo();
    // The sphere, the circle and the point are left, so one undo removed both curves and both
    // points.
    EXPECT_EQ(m_Database->GetObjects().size(), 3u);
}

// The document reads the style setting when it is made, so each value has a fixture of its own.
template <bool FromTarget> class ProjectStyleTest : public CurvesFromTest
{
public:
    // The suite's set-up runs before the fixture of its first test is constructed, so the value is
    // in place when the document is made. The tear-down sets it to false again for the suites that
    // follow.
    static void SetUpTestSuite() { Settings.SetValue(L"Styles", L"ProjectGetStyleFromTarget", FromTarget); }
    static void TearDownTestSuite() { Settings.SetValue(L"Styles", L"ProjectGetStyleFromTarget", false); }

protected:
    // Projects a circle and a point onto a sphere and reads the relationship records of the
    // factory that ran. The input listed first in a record is the one whose style the result
    // takes, so its place shows which way the setting worked.
    void Check()
    {
        BRep* target = peer::FromShape(BRepPrimAPI_MakeSphere(5).Shape());
        m_Database->AddObject(target);
        GeomObjectBase* circle =
            AddSelected(CreateCircleCurve({{0, 0, 10}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, nullptr));
        GeomObjectBase* point = AddSelected(CreatePointObject({1, 1, 10}));
        RunCommand(L"Project", {}, {ObjectPick{{target}, L"done"}});
        const auto& records = CreatedFactories().back()->GetRelationshipRecords();
        // Circle and point each land on both sides of the sphere, which makes one record for each
        // of the four results.
        ASSERT_EQ(records.size(), 4u) << "two curves and two points";
        for (const auto& record : records)
        {
            const GeomObjectBase* first = record.inputs.front().Get();
            if (dynamic_cast<Curve*>(record.outputs.front().Get()))
                EXPECT_EQ(first, FromTarget ? static_cast<GeomObjectBase*>(target) : circle);
            else
                EXPECT_EQ(first, point) << "points take the base point's style first";
        }
    }
};
using ProjectStyleFromBase = ProjectStyleTest<false>;
using ProjectStyleFromTarget = ProjectStyleTest<true>;

TEST_F(ProjectStyleFromBase, CurvesRelateToTheBaseCurveFirst)
{
    Check();
}

TEST_F(ProjectStyleFromTarget, CurvesRelateToTheTargetFirst)
{
    Check();
}

// Here the factory is driven directly, without the script: the curve goes in as input 0, and the
// default direction comes back as two points, inputs 3 and 4.
TEST_F(CurvesFromTest, DefaultDirectionFromThePlaneOfACurveOrALine)
{
    const double s = std::sqrt(0.5);
    struct Case
    {
        const char* name;
        Curve* curve;
        BasePoint3D<double> direction; // zero: left alone
    };
    const Case cases[] = {
        {"tilted circle", CreateCircleCurve({{0, 0, 5}, {s, 0, s}, {0, 1, 0}, {-s, 0, s}}, 2, nullptr), {-s, 0, s}},
        {"line along x", CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{10, 0, 0}), {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        CRefPtr<ProjectFactory> factory(dynamic_cast<ProjectFactory*>(CreateFactory(L"project", nullptr)));
        AddFactoryToActiveList(factory);
        CRefPtr<ObjectList> list(CreateObjectList());
        list->Add(c.curve);
        factory->SetObjectListInput(0, list);
        MethodArgs none(0, nullptr);
        factory->setDefaultDirection(none);
        BasePoint3D<double> start, end;
        ASSERT_TRUE(factory->GetPointInput(3, start) && factory->GetPointInput(4, end)) << c.name;
        const BasePoint3D<double> direction = (end - start).Normalized();
        // The absolute value accepts either sense of the direction, since projecting works both
        // ways along it. The tilted circle has axes (s, 0, s) and (0, 1, 0), whose cross product
        // is the expected (-s, 0, s). A line has no plane of its own and is expected to give z.
        EXPECT_NEAR(std::abs(direction.Dot(c.direction)), 1, 1e-9) << c.name;
        // The factory was put on the active list by hand, so each case has to end it before the
        // next one starts its own.
        factory->Cancel();
    }
}

TEST_F(CurvesFromTest, DeletedInputsStayInViewWhileProjecting)
{
    GeomObjectBase* circle = AddSelected(CreateCircleCurve({{0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, nullptr));
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"project", nullptr));
    AddFactoryToActiveList(factory);
    CRefPtr<ObjectList> list(CreateObjectList());
    list->Add(circle);
    factory->SetObjectListInput(0, list);
    // Input 5 asks for the inputs to be deleted, and input 6 gives the plane to project onto, so
    // no target object is needed.
    factory->SetBoolInput(5, true);
    factory->SetCoordinateFrameInput(6, BaseParamPlane<double>());
    factory->Update();
    // After the update the circle is already noted as an original to be replaced, yet it must stay
    // visible and in the database while the user is still choosing. It goes at the commit.
    EXPECT_EQ(factory->GetOriginalObjects().size(), 1u);
    EXPECT_FALSE(circle->IsHidden());
    EXPECT_TRUE(circle->IsInDatabase());
    factory->Commit();
    EXPECT_FALSE(circle->IsInDatabase());
}

TEST_F(CurvesFromTest, ClosestPointsOnAFreeformFaceMatchOcct)
{
    TColgp_Array2OfPnt grid(1, 5, 1, 5);
    // OCCT arrays of this kind count from 1 here. The 25 points form a wavy sheet over x and y
    // from 2 to 10, and the three test points lie above or below its inside, away from the border.
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j)
            grid.SetValue(i, j, gp_Pnt(i * 2.0, j * 2.0, std::sin(i) * std::cos(j)));
    const Handle(Geom_BSplineSurface) surface = GeomAPI_PointsToBSplineSurface(grid).Surface();
    BRep* target = peer::FromShape(BRepBuilderAPI_MakeFace(surface, 1e-7).Face());
    m_Database->AddObject(target);
    const std::vector<BasePoint3D<double>> above = {{4, 4, 3}, {6.5, 3.2, -2}, {8.1, 7.7, 1.5}};
    std::vector<GeomObjectBase*> originals = {target};
    for (const BasePoint3D<double>& p : above)
        originals.push_back(AddSelected(CreatePointObject(p)));
    Options()[L"ProjectMode"] = QorVariant(std::wstring(L"closestpt"));
    RunCommand(L"Project", {}, {ObjectPick{{target}, L"done"}});
    const std::vector<PointObject*> points = Results<PointObject>(originals);
    ASSERT_EQ(points.size(), above.size());
    for (const BasePoint3D<double>& p : above)
    {
        GeomAPI_ProjectPointOnSurf projection(gp_Pnt(p.x, p.y, p.z), surface);
        ASSERT_GT(projection.NbPoints(), 0);
        const gp_Pnt nearest = projection.NearestPoint();
        // The results are matched by position because their order in the database is not part of
        // what is tested.
        EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                                [&](const PointObject* q)
                                {
                                    const BasePoint3D<double> at = q->GetPoint();
                                    return nearest.Distance(gp_Pnt(at.x, at.y, at.z)) < GetTolerance();
                                }))
            << p.x << ", " << p.y << ", " << p.z;
    }
}

// The first half flattens a circle onto a plane with the inputs deleted from the start. The second
// ticks the same option while the command is already running.
TEST_F(CurvesFromTest, ProjectionPlaneFlattensAndDeletedInputsGoAtCommit)
{
    const double s = std::sqrt(0.5);
    GeomObjectBase* circle = AddSelected(CreateCircleCurve({{0, 0, 5}, {s, 0, s}, {0, 1, 0}, {-s, 0, s}}, 2, nullptr));
    Options()[L"ProjectMode"] = QorVariant(std::wstring(L"plane"));
    Options()[L"ProjectDeleteInputs"] = true;
    RunCommand(L"Project", {{{0, 0, 0}}});
    EXPECT_FALSE(circle->IsInDatabase());
    const std::vector<Curve*> curves = Results<Curve>({circle});
    ASSERT_EQ(curves.size(), 1u);
    const Curve& ellipse = *curves.front();
    BaseParamPlane<double> frame;
    double rx = 0, ry = 0;
    ASSERT_TRUE(ellipse.IsEllipse(&frame, &rx, &ry));
    // The circle of radius 2 is tilted by 45°. Its axis along y keeps the length 2, while the
    // other, (s, 0, s), keeps only its x part: 2 × 0.7071 = 1.414.
    EXPECT_NEAR(std::min(rx, ry), 2 * s, 1e-9);
    EXPECT_NEAR(std::max(rx, ry), 2, 1e-9);
    EXPECT_NEAR(frame.origin.z, 0, 1e-12);
    const auto& records = CreatedFactories().back()->GetRelationshipRecords();
    ASSERT_FALSE(records.empty());
    // With the inputs deleted, the ellipse is recorded as the replacement of the circle.
    EXPECT_EQ(records.front().relation, Relation_Replaces);
    Undo();
    EXPECT_TRUE(circle->IsInDatabase());
    EXPECT_TRUE(Results<Curve>({circle}).empty());

    // "Delete inputs" ticked on the page while the targets are clicked counts for this run.
    BRep* target = peer::FromShape(BRepPrimAPI_MakeSphere(5).Shape());
    m_Database->AddObject(target);
    // The undo brought the circle back, and the second run needs it selected as its input.
    circle->SetSelected(true);
    Options()[L"ProjectMode"] = QorVariant(std::wstring(L"closestpt"));
    Options()[L"ProjectDeleteInputs"] = false;
    // The pick calls this function when the script asks for targets. The option was false when the
    // command was launched, so the circle is deleted only if the option is read again after the
    // pick.
    ObjectPick ticked{{}, L"done", [target]
                      {
                          Options()[L"ProjectDeleteInputs"] = true;
                          return std::vector<GeomObjectBase*>{target};
                      }};
    RunCommand(L"Project", {}, {ticked});
    EXPECT_FALSE(Results<Curve>({circle, target}).empty());
    EXPECT_FALSE(circle->IsInDatabase()) << "deleted as ticked";
}

TEST_F(CurvesFromTest, IsocurvesAreTheFacesIsoLinesClippedToItsTrims)
{
    // A square with a round hole: the lines through the hole come in two pieces each.
    BRepBuilderAPI_MakeFace make(gp_Pln(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0))), -5, 5, -5, 5);
    // The circle's axis points along -z, so the wire runs against the outer border of the face,
    // and that sense is what makes it a hole.
    TopoDS_Wire hole = BRepBuilderAPI_MakeWire(
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(1, 0, 0), gp_Dir(0, 0, -1)), 2)).Edge());
    make.Add(hole);
    ASSERT_TRUE(make.IsDone());
    BRep* brep = static_cast<BRep*>(AddSelected(peer::FromShape(make.Face())));
    ASSERT_TRUE(brep);
    GeomObjectBase* face = brep->GetFaces().front();

    struct Iso
    {
        const wchar_t* dir;
        BasePoint3D<double> pick;
        std::vector<double> lengths; // in order
    };
    // Lines along u keep y, lines along v keep x, and the hole covers x from -1 to 3. At y = 0 the
    // u line leaves -5 to -1 and 3 to 5, lengths 4 and 2. At x = 4 the v line misses the hole and
    // is 10 long, and the capital V works like v. Through (1, -4) come a whole u line and two v
    // pieces of 3. The offset of 0.01 makes the rim at (1, 2) the nearest place, as the hole's
    // centre is equally far from all of it. An unknown direction gives nothing.
    const Iso isos[] = {
        {L"u", {-3, 0, 0.3}, {4, 2}},
        {L"V", {4, 3, 0}, {10}},
        {L"both", {1, -4, 0}, {10, 3, 3}},
        // A point over the hole is taken to the nearest place of the face, on the hole's rim.
        {L"v", {1, 0.01, 0}, {3, 3}},
        {L"w", {0, 0, 0}, {}},
    };
    for (const Iso& iso : isos)
    {
        const std::string what = QString::fromWCharArray(iso.dir).toStdString();
        Options()[L"IsocurveDirection"] = QorVariant(std::wstring(iso.dir));
        RunCommand(L"Isocurve", {{iso.pick}});
        const std::vector<Curve*> curves = Results<Curve>({brep, face});
        ASSERT_EQ(curves.size(), iso.lengths.size()) << what;
        // The factory's created order: u pieces first.
        const auto& created = CreatedFactories().back()->GetRelationshipRecords();
        ASSERT_EQ(created.size(), iso.lengths.size()) << what;
        for (size_t i = 0; i < created.size(); ++i)
        {
            const auto* curve = static_cast<const Curve*>(created[i].outputs.front().Get());
            EXPECT_NEAR(peer::Length(*curve), iso.lengths[i], 1e-9) << what << " piece " << i;
            EXPECT_TRUE(curve->IsSelected()) << what;
        }
        EXPECT_TRUE(brep->IsSelected() || face->IsSelected()) << what << ": the face stays selected";
        // The new curves are selected and in the database, so they have to go before the next
        // direction is tried, or they would be counted among its results.
        for (Curve* curve : curves)
            m_Database->RemoveObject(curve);
    }
    // The direction chosen on the page while the point waits counts for this run: the two pieces along u.
    Options()[L"IsocurveDirection"] = QorVariant(std::wstring(L"both"));
    // Had the direction been read at the start, "both" would add the whole v line at x = -3, which
    // misses the hole, and there would be three curves instead of two.
    RunCommand(L"Isocurve", {Pick::PageEvent(L"options", []
                                             { Options()[L"IsocurveDirection"] = QorVariant(std::wstring(L"u")); }),
                             {{-3, 0, 0.3}}});
    EXPECT_EQ(Results<Curve>({brep, face}).size(), 2u) << "u chosen while the point waited";
    Clear();

    // On a sphere through latitude 30°: the parallel (along u) and the meridian (along v), whole.
    BRep* sphere = static_cast<BRep*>(AddSelected(peer::FromShape(BRepPrimAPI_MakeSphere(5).Shape())));
    const double c = std::cos(M_PI / 6);
    Options()[L"IsocurveDirection"] = QorVariant(std::wstring(L"both"));
    // The point is at latitude 30° and longitude 45°, and the factor 1.1 lifts it to 5.5 from the
    // centre. Its nearest place on the sphere is straight inward, so the latitude stays the same.
    RunCommand(L"Isocurve", {{BasePoint3D<double>{5 * c * std::sqrt(0.5), 5 * c * std::sqrt(0.5), 2.5} * 1.1}});
    const auto& created = CreatedFactories().back()->GetRelationshipRecords();
    ASSERT_EQ(created.size(), 2u);
    const auto* parallel = static_cast<const Curve*>(created[0].outputs.front().Get());
    const auto* meridian = static_cast<const Curve*>(created[1].outputs.front().Get());
    // The parallel is a full circle of radius 5 cos 30°, about 4.33, so its length is about 27.21.
    // The meridian runs from pole to pole, half of a great circle, about 15.71.
    EXPECT_NEAR(peer::Length(*parallel), 2 * M_PI * 5 * c, 1e-6);
    EXPECT_NEAR(peer::Length(*meridian), M_PI * 5, 1e-6);
    EXPECT_NEAR(parallel->GetStartPoint().z, 2.5, 1e-9);
    EXPECT_TRUE(sphere->IsSelected() || sphere->GetFaces().front()->IsSelected());
}
} // namespace
