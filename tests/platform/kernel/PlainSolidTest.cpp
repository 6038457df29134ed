// A solid is told plain, its own check skipped, only where that check finds nothing: one shell of faces, none
// internal, none met twice. Every other solid goes to the check, which refuses some of them.

#include "platform/kernel/occt/OcctPlainSolid.h"

#include <BRepCheck_Solid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
bool CheckPasses(const TopoDS_Solid& solid)
{
    const Handle(BRepCheck_Solid) record = new BRepCheck_Solid(solid);
    return record->Status().First() == BRepCheck_NoError;
}

// A box's faces in a new shell, the first one turned by `first`, then `extra` added, in a new solid.
TopoDS_Solid
Rebuilt(TopAbs_Orientation first,
        const std::function<void(const BRep_Builder&, TopoDS_Shell&, const TopoDS_Shape&)>& extra)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    const BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    TopExp_Explorer f(box, TopAbs_FACE);
    const TopoDS_Shape head = f.Current();
    builder.Add(shell, head.Oriented(first));
    for (f.Next(); f.More(); f.Next())
        builder.Add(shell, f.Current());
    extra(builder, shell, head);
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}
} // namespace

TEST(PlainSolid, IsToldOnlyWhereTheSolidCheckFindsNothing)
{
    const auto nothing = [](const BRep_Builder&, TopoDS_Shell&, const TopoDS_Shape&) {};
    TopoDS_Solid hollow;
    {
        const BRep_Builder builder;
        builder.MakeSolid(hollow);
        builder.Add(hollow, TopExp_Explorer(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), TopAbs_SHELL).Current());
        builder.Add(hollow,
                    TopExp_Explorer(BRepPrimAPI_MakeBox(gp_Pnt(2, 2, 2), 1, 1, 1).Shape(), TopAbs_SHELL)
                        .Current()
                        .Reversed());
    }
    TopoDS_Solid withEdge = Rebuilt(TopAbs_FORWARD, nothing);
    BRep_Builder().Add(withEdge, TopExp_Explorer(withEdge, TopAbs_EDGE).Current());
    struct Case
    {
        std::string name;
        TopoDS_Solid solid;
        bool plain;
    };
    const std::vector<Case> cases{
        {"a box", BRepPrimAPI_MakeBox(10, 20, 30).Solid(), true},
        {"a box's faces in a shell of its own", Rebuilt(TopAbs_FORWARD, nothing), true},
        {"a face met twice",
         Rebuilt(TopAbs_FORWARD,
                 [](const BRep_Builder& b, TopoDS_Shell& s, const TopoDS_Shape& head) { b.Add(s, head); }),
         false},
        {"a face met twice, turned",
         Rebuilt(TopAbs_FORWARD, [](const BRep_Builder& b, TopoDS_Shell& s, const TopoDS_Shape& head)
                 { b.Add(s, head.Reversed()); }),
         false},
        {"an internal face, so an internal shell", Rebuilt(TopAbs_INTERNAL, nothing), false},
        {"an edge beside the shell", withEdge, false},
        {"two shells", hollow, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPlainSolid(c.solid), c.plain);
        if (c.plain)
        {
            EXPECT_TRUE(CheckPasses(c.solid));
        }
    }
    // The rows that must not be told plain because the check refuses them.
    EXPECT_FALSE(CheckPasses(cases[2].solid));
    EXPECT_FALSE(CheckPasses(cases[4].solid));
    EXPECT_FALSE(CheckPasses(cases[5].solid));
}
