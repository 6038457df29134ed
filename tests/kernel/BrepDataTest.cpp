/*
 * Checks that a record filled from a B-rep outlives it and can be turned back into B-reps more
 * than once. ShapeOf reduces a B-rep to its counts and bounding box; the source is measured while
 * it still exists, and each rebuilt B-rep is compared with those numbers afterwards.
 */
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepData.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Shape
{
    std::size_t faces, edges, vertices;
    IwExtent3d box;
};

Shape ShapeOf(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    IwTArray<IwEdge*> edges;
    IwTArray<IwVertex*> vertices;
    brep.GetFaces(faces);
    brep.GetEdges(edges);
    brep.GetVertices(vertices);
    Shape shape{faces.GetSize(), edges.GetSize(), vertices.GetSize(), {}};
    // A failed box is recorded as a test failure, but the shape is still returned.
    EXPECT_EQ(brep.CalcBoundingBox(shape.box), IW_SUCCESS);
    return shape;
}
} // namespace

TEST(BrepData, TakesABrepsStorageAndGivesEqualBrepsBackAfterItIsGone)
{
    std::unique_ptr<IwBrepData> data(NewIwBrepData());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->IsEmpty());
    // A record that holds nothing yields null instead of an empty B-rep.
    EXPECT_EQ(data->MakeBrep(*GetIwContext()), nullptr);

    // Declared outside the block because both source B-reps are destroyed at its closing brace.
    Shape original;
    {
        std::unique_ptr<IwBrep> cylinder(NewIwBrep(nullptr));
        IwPrimitiveCreation(cylinder->GetInfiniteRegion()).CreateCone(4, 2, 2, 0, 360, IwAxis2Placement());
        std::unique_ptr<IwBrep> box(NewIwBrep(nullptr));
        IwPrimitiveCreation(box->GetInfiniteRegion()).CreateBox(1, 2, 3, IwAxis2Placement());
        ASSERT_EQ(data->FromBrep(*cylinder), IW_SUCCESS);
        // Taking another B-rep replaces what the record held.
        ASSERT_EQ(data->FromBrep(*box), IW_SUCCESS);
        original = ShapeOf(*box);
    }
    EXPECT_FALSE(data->IsEmpty());

    std::unique_ptr<IwBrep> first(data->MakeBrep(*GetIwContext()));
    std::unique_ptr<IwBrep> second(data->MakeBrep(*GetIwContext()));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    for (const IwBrep* brep : {first.get(), second.get()})
    {
        const Shape shape = ShapeOf(*brep);
        EXPECT_EQ(shape.faces, original.faces);
        EXPECT_EQ(shape.edges, original.edges);
        EXPECT_EQ(shape.vertices, original.vertices);
        // Compared exactly, without a tolerance: the rebuilt geometry must not drift even by a
        // rounding.
        EXPECT_EQ(shape.box.min.x, original.box.min.x);
        EXPECT_EQ(shape.box.max.z, original.box.max.z);
        EXPECT_TRUE(brep->IsManifoldSolid());
    }
}
