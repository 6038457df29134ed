#include "kernel/KernelTopologyConstruction.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPolyBrep.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "runtime/Units.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::unique_ptr<IwBrep> UnitBox()
{
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    IwPrimitiveCreation creation(brep->GetInfiniteRegion());
    EXPECT_EQ(creation.CreateBox(1, 1, 1, IwAxis2Placement()), IW_SUCCESS);
    return brep;
}
} // namespace

TEST(KernelTopologyConstruction, EmptyRecordsBelongToTheOwnersBrep)
{
    auto brep = UnitBox();
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    IwTArray<IwRegion*> regions;
    brep->GetRegions(regions);
    IwRegion* solid = regions[1];

    // The owner may be the B-rep or any of its elements.
    for (IwObject* owner : std::initializer_list<IwObject*>{brep.get(), faces[0], solid})
    {
        const std::vector<IwTopology*> made = {
            NewIwFace(owner),    NewIwFaceuse(owner),   NewIwLoop(owner),
            NewIwLoopuse(owner), NewIwEdge(owner),      NewIwEdgeuse(owner),
            NewIwVertex(owner),  NewIwVertexuse(owner), NewIwRegion(owner)};
        for (IwTopology* record : made)
        {
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->GetBrep(), brep.get());
            EXPECT_EQ(record->GetContext(), brep->GetContext());
        }
    }
    // Empty records stay out of the B-rep's lists until they are linked in.
    IwTArray<IwFace*> after;
    brep->GetFaces(after);
    EXPECT_EQ(after.GetSize(), 6u);
    EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS);

    // A shell goes into the region that owns it, else into the infinite region.
    EXPECT_EQ(NewIwShell(solid)->GetRegion(), solid);
    EXPECT_EQ(NewIwShell(faces[0])->GetRegion(), brep->GetInfiniteRegion());
    EXPECT_FALSE(NewIwRegion(brep.get())->IsInfiniteRegion());

    // Only B-reps and their elements own topology.
    std::unique_ptr<IwBSplineCurve> curve(NewLine({0, 0, 0}, {1, 0, 0}, 3));
    EXPECT_EQ(NewIwFace(curve.get()), nullptr);
    EXPECT_EQ(NewIwShell(nullptr), nullptr);
}

TEST(KernelTopologyConstruction, CompositeFaceNeedsTwoFacesOnOneSurface)
{
    auto brep = UnitBox();
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    EXPECT_EQ(NewIwCFace(brep.get(), faces[0], faces[1]), nullptr);
    faces[1]->SetSurface(faces[0]->GetSurface());
    EXPECT_EQ(NewIwCFace(brep.get(), faces[0], nullptr), nullptr);
    auto other = UnitBox();
    EXPECT_EQ(NewIwCFace(other.get(), faces[0], faces[1]), nullptr);

    IwCFace* cface = NewIwCFace(brep.get(), faces[0], faces[1]);
    ASSERT_NE(cface, nullptr);
    IwTArray<IwCFace*> listed;
    brep->GetCFaces(listed);
    ASSERT_EQ(listed.GetSize(), 1u);
    EXPECT_EQ(listed[0], cface);
}

TEST(KernelTopologyConstruction, PolygonBrepsTakeTheModelToleranceAndCopyTheirVertices)
{
    std::unique_ptr<IwPolyBrep> poly(NewIwPolyBrep(nullptr));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetTolerance(), GetTolerance());
    EXPECT_EQ(poly->GetSizes(), (IwPolyBrep::Sizes{50, 50, 30, 30, 30, 30, 30}));
    EXPECT_EQ(poly->GetContext(), GetIwContext());

    IwPolyVertex* vertex = NewIwPolyVertex(poly.get(), {1, 2, 3}, 0.5);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->GetPolyBrep(), poly.get());
    SetFlag(vertex, 0x4, true);
    EXPECT_EQ(NewIwPolyVertex(nullptr, {0, 0, 0}, 0), nullptr);

    std::unique_ptr<IwPolyBrep> copy(NewIwPolyBrep(poly.get()));
    IwTArray<IwPolyVertex*> vertices;
    copy->GetVertices(vertices);
    ASSERT_EQ(vertices.GetSize(), 1u);
    EXPECT_NE(vertices[0], vertex);
    EXPECT_EQ(vertices[0]->GetPoint(), IwPoint3d(1, 2, 3));
    EXPECT_EQ(vertices[0]->GetTolerance(), 0.5);
    EXPECT_TRUE(GetFlag(vertices[0], 0x4));
}
