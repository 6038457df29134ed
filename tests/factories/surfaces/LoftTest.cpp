// Lofts checked against OCCT's own loft through the same sections (BRepOffsetAPI_ThruSections): the ruled
// style equals its ruled loft, the smooth style passes through every section and gives the cylinder for
// equal coaxial circles, capped ends close a valid solid, "Closed" a ring, and points at the ends are
// where the surface ends.  Then "Loft" run from its script with undo, redo and construction history.

#include "SurfaceFixture.h"
#include "deform/DeformCommandTest.h"

#include "commands/AsyncFactoryCalculation.h"
#include "commands/CommandProcessor.h"
#include "database/GeometryDatabase.h"
#include "factories/surfaces/Loft.h"
#include "factories/surfaces/LoftFactory.h"
#include "kernel/OwnedCurves.h"
#include "objects/BRep.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveOrientation.h"
#include "objects/PointObject.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "kernel/KernelConstruction.h"

#include <BRepOffsetAPI_ThruSections.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <map>
#include <optional>

namespace
{
constexpr double c_LoftPi = 3.14159265358979323846;

class LoftTest : public SurfaceTest
{
protected:
    // The sections are used as they are when they share one structure ("Exact"), so that the loft can be
    // compared with exact figures; the automatic choice refits sections with kinks in their knots.
    static CRefPtr<GeometryFactoryBase> Loft(const std::vector<GeomObjectBase*>& objects, const wchar_t* style = nullptr)
    {
        CRefPtr<GeometryFactoryBase> factory = WithList(L"loft", objects);
        if (style)
            factory->SetInput(2, QorVariant(style));
        factory->SetInput(5, QorVariant(L"exact"));
        return factory;
    }
};

// OCCT's loft through the same curves.
TopoDS_Shape ThruSections(const std::vector<CRefPtr<Curve>>& sections, bool solid, bool ruled)
{
    BRepOffsetAPI_ThruSections loft(solid, ruled, 1e-9);
    for (const CRefPtr<Curve>& section : sections)
        loft.AddWire(WireOf(*section));
    loft.Build();
    return loft.Shape();
}

std::vector<GeomObjectBase*> Objects(const std::vector<CRefPtr<Curve>>& curves)
{
    std::vector<GeomObjectBase*> objects;
    for (const CRefPtr<Curve>& curve : curves)
        objects.push_back(curve.Get());
    return objects;
}

std::vector<CRefPtr<Curve>> Frustums()
{
    return {Circle({0, 0, 0}, 1), Circle({0, 0, 1}, 2), Circle({0, 0, 3}, 1.5)};
}

TEST_F(LoftTest, StraightEqualsTheRuledLoftOpenAndCapped)
{
    const std::vector<CRefPtr<Curve>> sections = Frustums();
    const TopoDS_Shape ruled = ThruSections(sections, false, true);
    CRefPtr<GeometryFactoryBase> open = Loft(Objects(sections), L"STRAIGHT");
    const CRefPtr<BRep> brep = OneBRep(Calculate(open));
    ASSERT_TRUE(brep);
    const TopoDS_Shape shape = ShapeOf(*brep);
    EXPECT_TRUE(AnalyzerAccepts(shape));
    EXPECT_NEAR(AreaOf(ruled), AreaOf(shape), 1e-7 * AreaOf(ruled));
    // Split into faces at the sections (and at the circles' knots): at least one between each pair.
    EXPECT_LE(2u, brep->GetFaces().size());

    CRefPtr<GeometryFactoryBase> capped = Loft(Objects(sections), L"straight");
    capped->SetBoolInput(3, true);
    const CRefPtr<BRep> solid = OneBRep(Calculate(capped));
    ASSERT_TRUE(solid);
    const TopoDS_Shape closed = ShapeOf(*solid);
    const TopoDS_Shape expected = ThruSections(sections, true, true);
    EXPECT_TRUE(AnalyzerAccepts(closed));
    EXPECT_TRUE(solid->GetIwBrep()->IsManifoldSolid());
    EXPECT_EQ(0u, FreeBoundaries(closed));
    EXPECT_NEAR(VolumeOf(expected), VolumeOf(closed), 1e-7 * VolumeOf(expected));
    EXPECT_NEAR(AreaOf(expected), AreaOf(closed), 1e-7 * AreaOf(expected));
}

TEST_F(LoftTest, NormalStylePassesThroughEverySectionAndEqualCirclesGiveTheCylinder)
{
    const std::vector<CRefPtr<Curve>> cylinder = {Circle({0, 0, 0}, 2), Circle({0, 0, 1.5}, 2),
                                                  Circle({0, 0, 4}, 2)};
    CRefPtr<GeometryFactoryBase> factory = Loft(Objects(cylinder));
    factory->SetBoolInput(3, true);
    const CRefPtr<BRep> brep = OneBRep(Calculate(factory));
    ASSERT_TRUE(brep);
    const TopoDS_Shape shape = ShapeOf(*brep);
    EXPECT_TRUE(AnalyzerAccepts(shape));
    EXPECT_NEAR(4 * c_LoftPi * 4, VolumeOf(shape), 1e-6 * 16 * c_LoftPi);
    EXPECT_NEAR(2 * c_LoftPi * 2 * 4 + 2 * 4 * c_LoftPi, AreaOf(shape), 1e-6 * 24 * c_LoftPi);

    // Sections of different shapes, tilted and turned: the loft passes through each of them.
    BaseParamPlane<double> tilted({0, 0, 3}, {0.2, 0, 1});
    const std::vector<CRefPtr<Curve>> mixed = {CreateRectangle({{-1, -1, 0}, {0, 0, 1}}, 2, 2),
                                               Circle({0.3, 0, 1.5}, 1.2), CreateCircleCurve(tilted, 0.8, nullptr),
                                               Circle({0, 0.4, 4.5}, 1.5)};
    const CRefPtr<BRep> smooth = OneBRep(Calculate(Loft(Objects(mixed), L"anything else")));
    ASSERT_TRUE(smooth);
    const TopoDS_Shape through = ShapeOf(*smooth);
    EXPECT_TRUE(AnalyzerAccepts(through));
    for (const CRefPtr<Curve>& section : mixed)
        EXPECT_LT(CurveOffShape(*section, through), 1e-6);
}

TEST_F(LoftTest, CapsClosingAndPointsAtTheEnds)
{
    const std::vector<CRefPtr<Curve>> rings = {Circle({0, 0, 0}, 1, {1, 0, 0}), Circle({0, 4, 0}, 1, {0, 1, 0}),
                                               Circle({-4, 0, 0}, 1, {1, 0, 0})};
    // Three closed planar sections with caps: a valid closed solid; "Closed" too: a ring without caps.
    CRefPtr<GeometryFactoryBase> capped = Loft(Objects(rings));
    EXPECT_TRUE(capped->ScriptableGetFuncData().getters.count(L"canhavecaps"));
    EXPECT_TRUE(static_cast<LoftFactory*>(capped.Get())->CanHaveCaps());
    capped->SetBoolInput(3, true);
    const CRefPtr<BRep> solid = OneBRep(Calculate(capped));
    ASSERT_TRUE(solid);
    EXPECT_TRUE(AnalyzerAccepts(ShapeOf(*solid)));
    EXPECT_TRUE(solid->GetIwBrep()->IsManifoldSolid());
    capped->SetBoolInput(4, true);
    const CRefPtr<BRep> ring = OneBRep(Calculate(capped));
    ASSERT_TRUE(ring);
    const TopoDS_Shape torus = ShapeOf(*ring);
    EXPECT_TRUE(AnalyzerAccepts(torus));
    EXPECT_EQ(0u, FreeBoundaries(torus));
    EXPECT_FALSE(ring->GetIwBrep()->IsManifoldSolid());
    // Two sections cannot close: the surface stays open at both ends.
    CRefPtr<GeometryFactoryBase> two = Loft({rings[0].Get(), rings[1].Get()});
    two->SetBoolInput(4, true);
    const CRefPtr<BRep> open = OneBRep(Calculate(two));
    ASSERT_TRUE(open);
    EXPECT_EQ(2u, FreeBoundaries(ShapeOf(*open)));

    // Caps need closed sections and planar ends (a bent middle section does not matter).
    const CRefPtr<Curve> arc(CreateArcCurve({}, 1, 0, c_LoftPi, nullptr));
    std::vector<Point3> corners = CRefPtr<Curve>(CreateRectangle({{-1, -1, 2}, {0, 0, 1}}, 2, 2))->GetControlPoints();
    corners[1].z += 0.7;
    const CRefPtr<Curve> bent(CreatePolylineCurve(corners.data(), corners.size()));
    const CRefPtr<Curve> top(Circle({0, 0, 4}, 1));
    struct
    {
        std::vector<GeomObjectBase*> sections;
        bool canHaveCaps;
    } const capCases[] = {
        {{rings[0].Get(), bent.Get(), top.Get()}, true},
        {{rings[0].Get(), top.Get(), bent.Get()}, false},
        {{arc.Get(), top.Get()}, false},
        {{top.Get()}, false},
    };
    for (const auto& c : capCases)
        EXPECT_EQ(c.canHaveCaps, static_cast<LoftFactory*>(Loft(c.sections).Get())->CanHaveCaps());

    // A point after one circle: the surface narrows into the point; point, curve, point likewise.
    const CRefPtr<PointObject> tip(CreatePointObject({0, 0, 3}));
    const CRefPtr<PointObject> foot(CreatePointObject({0, 0, -2}));
    const CRefPtr<Curve> base(Circle({}, 1.5));
    EXPECT_TRUE(Calculate(Loft({base.Get()})).empty());
    for (const std::vector<GeomObjectBase*>& objects :
         {std::vector<GeomObjectBase*>{base.Get(), tip.Get()}, {foot.Get(), base.Get(), tip.Get()}})
    {
        CRefPtr<GeometryFactoryBase> pointed = Loft(objects);
        pointed->SetBoolInput(4, true);
        const CRefPtr<BRep> cone = OneBRep(Calculate(pointed));
        ASSERT_TRUE(cone);
        const TopoDS_Shape shape = ShapeOf(*cone);
        EXPECT_TRUE(AnalyzerAccepts(shape));
        EXPECT_LT(CurveOffShape(*base, shape), 1e-6);
        for (GeomObjectBase* object : objects)
            if (const PointObject* point = CastToPointObject(object))
                EXPECT_LT(PointOffShape(point->GetPoint(), shape), 1e-9);
        // Only the circle's end of a one-point loft is open; both points close theirs.
        EXPECT_EQ(objects.size() == 2 ? 1u : 0u, FreeBoundaries(shape));
    }
}

TEST_F(LoftTest, LooseStyleDegreesAcrossTheSectionsAndClosedRows)
{
    const struct
    {
        int sections;
        bool closed;
        long degree, rows;
    } cases[] = {{2, false, 1, 2}, {3, false, 2, 3}, {4, false, 3, 4}, {5, false, 3, 5}, {3, true, 3, 6}};
    for (const auto& c : cases)
    {
        OwnedCurves sections;
        std::vector<CRefPtr<Curve>> keep;
        for (int i = 0; i < c.sections; ++i)
        {
            keep.emplace_back(Circle({0, 0, double(i)}, 1 + 0.2 * i));
            sections.curves.push_back(NewIwBSplineCurve(keep.back()->GetJoinedSpline()));
        }
        std::unique_ptr<IwBSplineSurface> surface(CreateLooseLoft(sections.curves, c.closed));
        ASSERT_TRUE(surface);
        long countU = 0, countV = 0;
        surface->GetControlPointCounts(countU, countV);
        EXPECT_EQ(c.degree, surface->GetDegreeU()) << c.sections << c.closed;
        EXPECT_EQ(c.rows, countU) << c.sections << c.closed;
    }
    OwnedCurves one;
    one.curves.push_back(NewIwBSplineCurve(CRefPtr<Curve>(Circle({}, 1))->GetJoinedSpline()));
    EXPECT_FALSE(std::unique_ptr<IwBSplineSurface>(CreateLooseLoft(one.curves, false)));

    // The loose loft follows its first and last sections exactly (they are the net's border rows).
    const std::vector<CRefPtr<Curve>> frustums = Frustums();
    const CRefPtr<BRep> brep = OneBRep(Calculate(Loft(Objects(frustums), L"Loose")));
    ASSERT_TRUE(brep);
    EXPECT_LT(CurveOffShape(*frustums.front(), ShapeOf(*brep)), 1e-9);
    EXPECT_LT(CurveOffShape(*frustums.back(), ShapeOf(*brep)), 1e-9);
    EXPECT_GT(CurveOffShape(*frustums[1], ShapeOf(*brep)), 1e-3);
}

TEST_F(LoftTest, WorkedOutOrientationsAreWrittenBackAndGivenOnesAreKept)
{
    std::vector<CRefPtr<Curve>> sections = Frustums();
    // The middle circle runs the other way round.
    sections[1] = CreateReversedCurve(sections[1].Get());
    CRefPtr<GeometryFactoryBase> factory = Loft(Objects(sections));
    ASSERT_EQ(1u, Calculate(factory).size());
    std::vector<CurveOrientationData> records;
    ASSERT_TRUE(factory->GetOrientationListInput(1, records));
    ASSERT_EQ(3u, records.size());
    EXPECT_FALSE(records[0].flipped);
    EXPECT_TRUE(records[1].flipped);
    EXPECT_FALSE(records[2].flipped);
    // Flipping the middle circle back by hand twists the loft: the records are used as given.
    const double untwisted = AreaOf(ShapeOf(*OneBRep(Calculate(factory))));
    records[1].flipped = false;
    factory->SetOrientationListInput(1, records);
    const double twisted = AreaOf(ShapeOf(*OneBRep(Calculate(factory))));
    EXPECT_GT(twisted, 1.05 * untwisted);

    // A point count beyond reason is refused rather than allocated.
    factory->SetInput(5, QorVariant(L"NumPoints"));
    factory->SetIntInput(6, 2000000000);
    EXPECT_TRUE(Calculate(factory).empty());
    factory->SetInput(5, QorVariant(L"exact"));
    EXPECT_TRUE(Calculate(factory).empty());
    factory->SetIntInput(6, 12);
    EXPECT_EQ(1u, Calculate(factory).size());
}

// Sections selected in another order than they lie in are lofted in their order along the loft (they were
// lofted in the document's order, folding the surface back through the middle section).
TEST_F(LoftTest, CommandLoftsSectionsInTheirOrderAlongTheLoft)
{
    const std::vector<CRefPtr<Curve>> sections = Frustums();
    AddSelected(Objects({sections[0], sections[2], sections[1]}));
    RunCommand(L"Loft");
    ASSERT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
    ASSERT_EQ(4u, ShownObjects().size());
    BoundingBox box;
    ShownObjects().back()->GetBoundingBox(box);
    EXPECT_NEAR(box.min.z, 0, 1e-9);
    EXPECT_NEAR(box.max.z, 3, 1e-9) << "from the lowest section to the highest, not beyond";
}

TEST_F(LoftTest, CommandLoftsTheSelectionWithUndoRedoAndHistory)
{
    const std::vector<CRefPtr<Curve>> sections = Frustums();
    AddSelected(Objects(sections));
    Options()[L"LoftCapEnds"] = QorVariant(true);
    RunCommand(L"Loft");
    ASSERT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
    ASSERT_EQ(4u, ShownObjects().size());
    const CRefPtr<GeomObjectBase> loft(ShownObjects().back());
    const auto* brep = dynamic_cast<const BRep*>(loft.Get());
    ASSERT_TRUE(brep);
    EXPECT_TRUE(brep->GetIwBrep()->IsManifoldSolid());
    EXPECT_TRUE(loft->HasHistory());

    Undo();
    EXPECT_EQ(3u, ShownObjects().size());
    Redo();
    ASSERT_EQ(4u, ShownObjects().size());
    EXPECT_EQ(loft.Get(), ShownObjects().back());

    // Moving the top section rebuilds the loft through it.
    for (const CRefPtr<Curve>& section : sections)
        section->SetSelected(false);
    loft->SetSelected(false);
    sections.back()->SetSelected(true);
    RunCommand(L"Move", {Pick({0, 0, 3}), Pick({0.5, 0, 4})});
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(4u, shown.size());
    const Curve* moved = CastToCurve(shown[2]);
    const auto* rebuilt = dynamic_cast<const BRep*>(shown.back());
    ASSERT_TRUE(moved && rebuilt);
    EXPECT_NE(loft.Get(), rebuilt);
    const TopoDS_Shape shape = ShapeOf(*rebuilt);
    EXPECT_TRUE(AnalyzerAccepts(shape));
    // The command's automatic compatibility refits the circles within their relative tolerance.
    EXPECT_LT(CurveOffShape(*moved, shape), 1e-4);
    EXPECT_GT(VolumeOf(shape), VolumeOf(ThruSections(Frustums(), true, true)));
}
// Every section treatment of the page lofts three coaxial sections, open and closed into a ring.  Rebuilt
// through points, each section came out on knots of its own (by rounding for similar circles, by more for
// an ellipse among them), which the loft refuses: the command made nothing.
TEST_F(LoftTest, CommandLoftsWithEverySectionTreatmentOpenAndClosed)
{
    const struct
    {
        const wchar_t* synch;
        int points;
        double within;
    } treatments[] = {{L"Auto", 0, 1e-4}, {L"Exact", 0, 1e-6}, {L"Refit", 0, 1e-4},
                      {L"NumPoints", 6, 0.1}, {L"NumPoints", 12, 5e-3}};
    const std::vector<CRefPtr<Curve>> circles = {Circle({0, 0, 0}, 1), Circle({0, 0, 1}, 2), Circle({0, 0, 3}, 1.5)};
    const std::vector<CRefPtr<Curve>> withEllipse = {
        Circle({0, 0, 0}, 1), CreateEllipseCurve({{0, 0, 1}, {0, 0, 1}}, 2, 1), Circle({0, 0, 3}, 1.5)};
    for (const auto& t : treatments)
        for (const std::vector<CRefPtr<Curve>>* sections : {&circles, &withEllipse})
            for (const bool closed : {false, true})
            {
                const std::wstring name = std::wstring(t.synch) + L" " + std::to_wstring(t.points) +
                                          (sections == &circles ? L" circles" : L" ellipse") +
                                          (closed ? L" closed" : L" open");
                Options() = {{L"LoftSynchType", QorVariant(t.synch)}, {L"LoftClosed", QorVariant(closed)}};
                if (t.points)
                    Options()[L"LoftNumPoints"] = QorVariant(double(t.points));
                AddSelected(Objects(*sections));
                RunCommand(L"Loft");
                ASSERT_TRUE(ScriptErrors().empty()) << name << ": " << ScriptErrors().front();
                const std::vector<GeomObjectBase*> shown = ShownObjects();
                ASSERT_EQ(4u, shown.size()) << name;
                const auto* loft = dynamic_cast<const BRep*>(shown.back());
                ASSERT_TRUE(loft) << name;
                const TopoDS_Shape shape = ShapeOf(*loft);
                EXPECT_TRUE(AnalyzerAccepts(shape)) << name;
                EXPECT_EQ(closed ? 0u : 2u, FreeBoundaries(shape)) << name;
                // Open lofts pass through the circles within what the treatment allows (a coarse rebuild
                // misses the ellipse by far more, and so does the ring's closing).
                if (!closed && sections == &circles)
                    for (const CRefPtr<Curve>& section : *sections)
                        EXPECT_LT(CurveOffShape(*section, shape), t.within) << name;
                for (GeomObjectBase* object : shown)
                    m_Database->RemoveObject(object);
            }
}

// The options of the page reach a real command-processor child: each style and section treatment lofts
// there as it does in the window.
TEST_F(LoftTest, TheChildsLoftIsTheWindows)
{
    const std::vector<std::map<std::wstring, QorVariant>> cases = {
        {{L"LoftStyle", QorVariant(L"loose")}, {L"LoftCapEnds", QorVariant(true)}},
        {{L"LoftStyle", QorVariant(L"straight")}, {L"LoftSynchType", QorVariant(L"Refit")},
         {L"LoftClosed", QorVariant(true)}},
        {{L"LoftSynchType", QorVariant(L"Exact")}},
        {{L"LoftSynchType", QorVariant(L"NumPoints")}, {L"LoftNumPoints", QorVariant(6.0)},
         {L"LoftClosed", QorVariant(true)}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        Options() = cases[i];
        double areas[2] = {};
        for (const bool inChild : {false, true})
        {
            std::optional<ProcessorCalculationScope> processor;
            if (inChild)
                processor.emplace();
            const std::vector<CRefPtr<Curve>> sections = Frustums();
            AddSelected(Objects(sections));
            RunCommand(L"Loft");
            ASSERT_TRUE(ScriptErrors().empty()) << ScriptErrors().front();
            if (inChild)
                EXPECT_TRUE(IsAsyncFactoryCommandProcessorConnected()) << "case " << i << ": the window lofted it";
            const std::vector<GeomObjectBase*> shown = ShownObjects();
            ASSERT_EQ(4u, shown.size()) << "case " << i << (inChild ? " in the child" : " in the window");
            const auto* loft = dynamic_cast<const BRep*>(shown.back());
            ASSERT_TRUE(loft) << "case " << i;
            areas[inChild] = AreaOf(ShapeOf(*loft));
            for (GeomObjectBase* object : shown)
                m_Database->RemoveObject(object);
        }
        EXPECT_GT(areas[0], 0) << "case " << i;
        EXPECT_NEAR(areas[1], areas[0], 1e-9 * areas[0]) << "case " << i;
    }
}
} // namespace
