#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <memory>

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
