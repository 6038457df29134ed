#include "SelectionFixture.h"

#include "database/SelectionCommands.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwTopology.h"

namespace
{
// The edge curves of the outer loop of the B-rep's first face, in loop order.
std::vector<Curve*> OuterLoopCurves(BRep* brep)
{
    IwTArray<IwLoop*> loops;
    brep->GetFaces().front()->GetIwFace()->GetLoops(loops);
    IwTArray<IwEdge*> edges;
    loops[0]->GetLoopuse(IW_OT_SAME)->GetEdges(edges);
    std::vector<Curve*> curves;
    for (size_t i = 0; i < edges.GetSize(); ++i)
        curves.push_back(GetQorEdgeCurve(edges[i]->GetCurve()));
    return curves;
}

size_t SelectedEdges(BRep* brep)
{
    size_t count = 0;
    for (const auto& curve : brep->GetEdgeCurves())
        count += curve->IsSelected();
    return count;
}
} // namespace

TEST_F(SelectionTest, SelectLoopCompletesLoopsFromNakedOrConsecutiveEdges)
{
    EXPECT_FALSE(SelectLoop()); // no B-rep

    BRep* box = AddBox(0, 0, 10);
    const std::vector<Curve*> loop = OuterLoopCurves(box);
    ASSERT_EQ(loop.size(), 4u);
    // One edge shared by two faces says nothing about which loop is meant.
    loop[0]->SetSelected(true);
    EXPECT_FALSE(SelectLoop());
    EXPECT_EQ(SelectedEdges(box), 1u);
    // Two consecutive edges (the last and the first, cyclically) select their loop.
    loop[3]->SetSelected(true);
    EXPECT_TRUE(SelectLoop());
    EXPECT_EQ(SelectedEdges(box), 4u);
    for (Curve* curve : loop)
        EXPECT_TRUE(curve->IsSelected());

    BaseParamPlane<double> frame;
    frame.origin = {50, 0, 0};
    BRep* plane = Add(CreatePlane(frame, 10, 5));
    const std::vector<Curve*> boundary = OuterLoopCurves(plane);
    boundary[1]->SetSelected(true);
    EXPECT_TRUE(SelectLoop());
    EXPECT_EQ(SelectedEdges(plane), boundary.size());
}
