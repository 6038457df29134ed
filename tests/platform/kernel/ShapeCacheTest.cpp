#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwMerge.h"
#include "platform/kernel/IwPendingCheck.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

TEST(ShapeCache, KeptUntilTheBrepOrItsGeometryChanges)
{
    std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), BRepPrimAPI_MakeBox(10, 10, 10).Shape(), 0.001));
    const auto first = CachedOcctShape(*brep);
    IwExtent3d box;
    ASSERT_EQ(brep->CalcBoundingBox(box), IW_SUCCESS);
    EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS);
    EXPECT_EQ(CachedOcctShape(*brep), first);

    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    edges[0]->SetTolerance(0.01);
    const auto afterTolerance = CachedOcctShape(*brep);
    EXPECT_NE(afterTolerance, first);
    EXPECT_EQ(CachedOcctShape(*brep), afterTolerance);

    // A curve changed in place: the edge now ends short of its vertex.
    IwCurve* curve = edges[0]->GetCurve();
    const IwExtent1d interval = curve->GetNaturalInterval();
    ASSERT_EQ(curve->Trim({interval.min, interval.min + 1}), IW_SUCCESS);
    EXPECT_NE(CachedOcctShape(*brep), afterTolerance);
}

// Geometry changed in place anywhere moves the count every cache watches; a B-rep's shape is made again only
// when geometry of its own moved.
TEST(ShapeCache, KeptWhileOnlyOtherGeometryChanges)
{
    std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), BRepPrimAPI_MakeBox(10, 10, 10).Shape(), 0.001));
    std::unique_ptr<IwBrep> other(FromOcctShape(Context(), BRepPrimAPI_MakeBox(5, 5, 5).Shape(), 0.001));
    const auto first = CachedOcctShape(*brep);

    IwTArray<IwEdge*> edges;
    other->GetEdges(edges);
    IwCurve* curve = edges[0]->GetCurve();
    const IwExtent1d interval = curve->GetNaturalInterval();
    ASSERT_EQ(curve->Trim({interval.min, interval.min + 1}), IW_SUCCESS);
    EXPECT_EQ(CachedOcctShape(*brep), first);

    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    IwSurface* surface = faces[0]->GetSurface();
    IwExtent2d domain = surface->GetNaturalUVDomain();
    domain.u.max = domain.u.min + 0.5 * domain.u.GetLength();
    ASSERT_EQ(surface->TrimWithDomain(domain), IW_SUCCESS);
    const auto afterSurface = CachedOcctShape(*brep);
    EXPECT_NE(afterSurface, first);
    EXPECT_EQ(CachedOcctShape(*brep), afterSurface);
}

// An operation's own result kept for the tight box serves the box alone, while the B-rep stays as it was made:
// a larger box's shape stands in here so that it shows which shape answers.
TEST(ShapeCache, AShapeKeptForTheBoxServesOnlyTheBoxAndGoesWithAnyChange)
{
    const auto keepLarger = [](const IwBrep& brep)
    {
        auto kept = std::make_shared<IwOcctShape>();
        kept->shape = BRepPrimAPI_MakeBox(20, 20, 20).Shape();
        kept->forBoxOnly = true;
        KeepOcctShape(brep, std::move(kept));
    };
    const auto boxSize = [](const IwBrep& brep)
    {
        IwExtent3d box;
        EXPECT_EQ(brep.CalcBoundingBox(box), IW_SUCCESS);
        return box.max.x - box.min.x;
    };
    std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), BRepPrimAPI_MakeBox(10, 10, 10).Shape(), 0.001));
    keepLarger(*brep);
    EXPECT_NEAR(boxSize(*brep), 20, 1e-9);
    // Checks and operations read the B-rep's own conversion; the box found stays while the B-rep does.
    const auto converted = CachedOcctShape(*brep);
    EXPECT_FALSE(converted->forBoxOnly);
    EXPECT_EQ(CachedOcctShape(*brep), converted);
    EXPECT_NEAR(boxSize(*brep), 20, 1e-9);

    struct Edit
    {
        const char* what;
        void (*edit)(IwBrep&);
    };
    const Edit edits[] = {
        {"tolerance", [](IwBrep& b) { b.SetTolerance(0.002, 0); }},
        {"edge tolerance",
         [](IwBrep& b)
         {
             IwTArray<IwEdge*> edges;
             b.GetEdges(edges);
             edges[0]->SetTolerance(0.01);
         }},
        {"surface",
         [](IwBrep& b)
         {
             IwTArray<IwFace*> faces;
             b.GetFaces(faces);
             IwSurface* surface = faces[0]->GetSurface();
             IwExtent2d domain = surface->GetNaturalUVDomain();
             domain.u.max = domain.u.min + 0.5 * domain.u.GetLength();
             ASSERT_EQ(surface->TrimWithDomain(domain), IW_SUCCESS);
         }},
    };
    for (const Edit& each : edits)
    {
        SCOPED_TRACE(each.what);
        std::unique_ptr<IwBrep> edited(FromOcctShape(Context(), BRepPrimAPI_MakeBox(10, 10, 10).Shape(), 0.001));
        keepLarger(*edited);
        each.edit(*edited);
        EXPECT_NEAR(boxSize(*edited), 10, 1e-6);
    }
}

// A boolean's result answers its tight box from OCCT's own result, and must give the very box its conversion
// gives (a size-relative tolerance follows it to the last bit); its check still reads the conversion.
TEST(ShapeCache, ABooleansResultHasTheTightBoxOfItsConversion)
{
    auto sphere = std::make_unique<IwBrep>(Context(), 0.001);
    ASSERT_EQ(IwPrimitiveCreation(sphere->GetInfiniteRegion())
                  .CreateSphere(60, 0, 360, IwAxis2Placement({0, 0, 0}, {1, 0, 0}, {0, 1, 0})),
              IW_SUCCESS);
    auto box = std::make_unique<IwBrep>(Context(), 0.001);
    ASSERT_EQ(IwPrimitiveCreation(box->GetInfiniteRegion())
                  .CreateBox(100, 100, 100, IwAxis2Placement({10, -20, 5}, {1, 0, 0}, {0, 1, 0})),
              IW_SUCCESS);
    for (const bool defer : {false, true})
    {
        SCOPED_TRACE(defer ? "check left running" : "check waited for");
        IwMerge merge(Context(), sphere.get(), box.get(), 0.001, 0.35);
        merge.DeferCheck(defer);
        IwBrep* raw = nullptr;
        ASSERT_EQ(merge.ManifoldBoolean(2, raw), IW_SUCCESS);
        std::unique_ptr<IwBrep> result(raw);
        IwPendingCheck check = merge.TakePendingCheck();
        std::unique_ptr<IwBrep> copy(result->Copy(Context()));
        IwExtent3d kept, converted;
        ASSERT_EQ(result->CalcBoundingBox(kept), IW_SUCCESS);
        ASSERT_EQ(copy->CalcBoundingBox(converted), IW_SUCCESS);
        EXPECT_EQ(kept.min.x, converted.min.x);
        EXPECT_EQ(kept.min.y, converted.min.y);
        EXPECT_EQ(kept.min.z, converted.min.z);
        EXPECT_EQ(kept.max.x, converted.max.x);
        EXPECT_EQ(kept.max.y, converted.max.y);
        EXPECT_EQ(kept.max.z, converted.max.z);
        EXPECT_GT(kept.max.x - kept.min.x, 100);
        EXPECT_FALSE(CachedOcctShape(*result)->forBoxOnly);
        EXPECT_EQ(result->CheckTopology(), IW_SUCCESS);
        if (defer)
            EXPECT_TRUE(check.Passed());
    }
}

// A copy's conversion takes what its original's conversion found of the edges' trims (running with their
// edges as they are) without measuring them again, but only while both stay as they were: an edge whose curve
// moved off its trims after that must be measured, and grows to the distance found.
TEST(ShapeCache, ACopyTakesItsOriginalsWordOnItsEdgesOnlyWhileBothStayAsTheyWere)
{
    const auto firstEdge = [](const IwBrep& brep)
    {
        IwTArray<IwEdge*> edges;
        brep.GetEdges(edges);
        return edges[0];
    };
    const auto moveOffItsTrims = [&](IwBrep& brep)
    {
        ASSERT_EQ(firstEdge(brep)->GetCurve()->Transform(
                      IwAxis2Placement({1e-3, 1e-3, 1e-3}, {1, 0, 0}, {0, 1, 0}), nullptr),
                  IW_SUCCESS);
    };
    // The edge's tolerance in the B-rep's conversion, and whether it was taken as it came.
    const auto converted = [&](const IwBrep& brep)
    {
        const auto shape = CachedOcctShape(brep);
        EXPECT_FALSE(shape->shape.IsNull());
        const IwEdge* edge = firstEdge(brep);
        const TopoDS_Shape made = shape->map.FindShape(edge);
        const bool asGiven = std::binary_search(shape->edgesAsGiven.begin(), shape->edgesAsGiven.end(), edge);
        return std::pair{made.IsNull() ? -1.0 : BRep_Tool::Tolerance(TopoDS::Edge(made)), asGiven};
    };
    std::unique_ptr<IwBrep> original(FromOcctShape(Context(), BRepPrimAPI_MakeBox(10, 10, 10).Shape(), 0.01));
    const double tolerance = converted(*original).first;
    ASSERT_EQ(CachedOcctShape(*original)->edgesAsGiven.size(), 12u);

    std::unique_ptr<IwBrep> copy(original->Copy(Context()));
    EXPECT_EQ(EdgesKnownAsGiven(*copy).size(), 12u);
    EXPECT_EQ(converted(*copy), std::pair(tolerance, true));

    std::unique_ptr<IwBrep> moved(original->Copy(Context()));
    moveOffItsTrims(*moved);
    EXPECT_TRUE(EdgesKnownAsGiven(*moved).empty());
    const auto [movedTolerance, movedAsGiven] = converted(*moved);
    EXPECT_GT(movedTolerance, 1e-3);
    EXPECT_FALSE(movedAsGiven);

    moveOffItsTrims(*original);
    std::unique_ptr<IwBrep> ofMoved(original->Copy(Context()));
    EXPECT_TRUE(EdgesKnownAsGiven(*ofMoved).empty());
    EXPECT_EQ(converted(*ofMoved), std::pair(movedTolerance, false));
}

// The verdicts follow a copy's records into the B-rep they move to, as the cached shape does, and hold there
// by the same rule; the B-rep they left knows nothing.
TEST(ShapeCache, ACopysWordOnItsEdgesFollowsItsRecords)
{
    std::unique_ptr<IwBrep> original(FromOcctShape(Context(), BRepPrimAPI_MakeBox(10, 10, 10).Shape(), 0.01));
    ASSERT_EQ(CachedOcctShape(*original)->edgesAsGiven.size(), 12u);
    std::unique_ptr<IwBrep> copy(original->Copy(Context()));
    std::unique_ptr<IwBrep> target(FromOcctShape(Context(), BRepPrimAPI_MakeBox(1, 2, 3).Shape(), 0.01));
    target->ReplaceContents(*copy);
    EXPECT_TRUE(EdgesKnownAsGiven(*copy).empty());
    IwTArray<IwEdge*> edges;
    target->GetEdges(edges);
    std::vector<const IwEdge*> known = EdgesKnownAsGiven(*target);
    std::vector<const IwEdge*> expected(edges.begin(), edges.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(known, expected);
    EXPECT_EQ(CachedOcctShape(*target)->edgesAsGiven, expected);

    std::unique_ptr<IwBrep> again(original->Copy(Context()));
    std::unique_ptr<IwBrep> edited(FromOcctShape(Context(), BRepPrimAPI_MakeBox(1, 2, 3).Shape(), 0.01));
    edited->ReplaceContents(*again);
    IwTArray<IwEdge*> editedEdges;
    edited->GetEdges(editedEdges);
    ASSERT_EQ(editedEdges[0]->GetCurve()->Transform(
                  IwAxis2Placement({1e-3, 1e-3, 1e-3}, {1, 0, 0}, {0, 1, 0}), nullptr),
              IW_SUCCESS);
    EXPECT_TRUE(EdgesKnownAsGiven(*edited).empty());
}

// What only reads a copy reads its original's converted shape, bound to the copy's own elements; the shape
// that an operation owning the copy may change in place is always the copy's own; and a copy changed since it
// was made, or made of an original changed since its conversion, is converted itself.
TEST(ShapeCache, ACopyReadsItsOriginalsShapeThroughItsOwnElementsWhileBothStayAsTheyWere)
{
    const auto boundToOwnElements = [](const IwBrep& brep, const IwOcctShape& shape)
    {
        const std::vector<TopoDS_Shape>& shapes = shape.map.Shapes();
        return shapes.size() == 26 && std::all_of(shapes.begin(), shapes.end(), [&](const TopoDS_Shape& s)
                                                  { return shape.map.Find(s)->GetBrep() == &brep; });
    };
    const auto moveAnEdge = [](IwBrep& brep)
    {
        IwTArray<IwEdge*> edges;
        brep.GetEdges(edges);
        ASSERT_EQ(edges[0]->GetCurve()->Transform(IwAxis2Placement({1e-3, 0, 0}, {1, 0, 0}, {0, 1, 0}), nullptr),
                  IW_SUCCESS);
    };
    std::unique_ptr<IwBrep> original(FromOcctShape(Context(), BRepPrimAPI_MakeBox(10, 10, 10).Shape(), 0.01));
    const TopoDS_Shape lent = CachedOcctShape(*original)->shape;

    std::unique_ptr<IwBrep> copy(original->Copy(Context()));
    const auto read = OcctShapeToRead(*copy);
    EXPECT_TRUE(read->shape.IsSame(lent));
    EXPECT_TRUE(boundToOwnElements(*copy, *read));
    EXPECT_EQ(OcctShapeToRead(*copy), read);
    const auto own = CachedOcctShape(*copy);
    EXPECT_FALSE(own->shape.IsSame(lent));
    EXPECT_TRUE(boundToOwnElements(*copy, *own));

    std::unique_ptr<IwBrep> widened(original->Copy(Context()));
    widened->SetTolerance(0.02, 0);
    EXPECT_FALSE(OcctShapeToRead(*widened)->shape.IsSame(lent));
    std::unique_ptr<IwBrep> moved(original->Copy(Context()));
    moveAnEdge(*moved);
    EXPECT_FALSE(OcctShapeToRead(*moved)->shape.IsSame(lent));
    moveAnEdge(*original);
    std::unique_ptr<IwBrep> ofMoved(original->Copy(Context()));
    const auto readOfMoved = OcctShapeToRead(*ofMoved);
    EXPECT_FALSE(readOfMoved->shape.IsSame(lent));
    EXPECT_TRUE(boundToOwnElements(*ofMoved, *readOfMoved));
}
