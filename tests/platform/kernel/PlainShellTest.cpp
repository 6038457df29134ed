// A shell is told plainly closed, OCCT's check of shells skipped, only where that check finds nothing: in a
// solid, closed and oriented alike, and on its own, its faces joined. Every shell whose edges are used
// otherwise goes to the check, which refuses each of the faulty ones below.

#include "platform/kernel/occt/OcctPlainShell.h"

#include <BRepCheck_Shell.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The check as a solid's shell takes it: on its own, then in the solid.
bool CheckPasses(const TopoDS_Shell& shell)
{
    const Handle(BRepCheck_Shell) record = new BRepCheck_Shell(shell);
    if (record->Status().First() != BRepCheck_NoError)
        return false;
    TopoDS_Solid solid;
    BRep_Builder().MakeSolid(solid);
    BRep_Builder().Add(solid, shell);
    record->InContext(solid);
    for (const BRepCheck_Status status : record->StatusOnShape(solid))
        if (status != BRepCheck_NoError)
            return false;
    return true;
}

TopoDS_Shell ShellOf(const TopoDS_Shape& solid)
{
    return TopoDS::Shell(TopExp_Explorer(solid, TopAbs_SHELL).Current());
}

// A box's faces in a new shell, each passed through `each` (its index given), which adds what it likes.
TopoDS_Shell
Rebuilt(const std::function<void(const BRep_Builder&, TopoDS_Shell&, const TopoDS_Shape&, int)>& each)
{
    const BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    int i = 0;
    for (TopExp_Explorer f(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), TopAbs_FACE); f.More(); f.Next(), ++i)
        each(builder, shell, f.Current(), i);
    return shell;
}
} // namespace

TEST(PlainShell, IsToldOnlyWhereTheShellCheckFindsNothing)
{
    TopoDS_Shell twoBoxes = ShellOf(BRepPrimAPI_MakeBox(10, 20, 30).Shape());
    twoBoxes = TopoDS::Shell(twoBoxes.EmptyCopied());
    for (const TopoDS_Shape& box :
         {BRepPrimAPI_MakeBox(10, 20, 30).Shape(), BRepPrimAPI_MakeBox(gp_Pnt(50, 0, 0), 1, 1, 1).Shape()})
        for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next())
            BRep_Builder().Add(twoBoxes, f.Current());
    struct Case
    {
        std::string name;
        TopoDS_Shell shell;
        bool plain;
    };
    const std::vector<Case> cases{
        {"a box", ShellOf(BRepPrimAPI_MakeBox(10, 20, 30).Shape()), true},
        {"a box turned inside out",
         TopoDS::Shell(ShellOf(BRepPrimAPI_MakeBox(10, 20, 30).Shape()).Reversed()), true},
        {"a cylinder, its seam twice in its side", ShellOf(BRepPrimAPI_MakeCylinder(2, 5).Shape()), true},
        {"a sphere, its poles' degenerated edges once each", ShellOf(BRepPrimAPI_MakeSphere(3).Shape()),
         true},
        {"a box without its last face",
         Rebuilt(
             [](const BRep_Builder& b, TopoDS_Shell& s, const TopoDS_Shape& f, int i)
             {
                 if (i < 5)
                     b.Add(s, f);
             }),
         false},
        {"a box with one face turned",
         Rebuilt([](const BRep_Builder& b, TopoDS_Shell& s, const TopoDS_Shape& f, int i)
                 { b.Add(s, i == 2 ? f.Reversed() : f); }),
         false},
        {"a box with one face met twice",
         Rebuilt(
             [](const BRep_Builder& b, TopoDS_Shell& s, const TopoDS_Shape& f, int i)
             {
                 b.Add(s, f);
                 if (i == 0)
                     b.Add(s, f.Reversed());
             }),
         false},
        {"two boxes' faces in one shell", twoBoxes, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPlainClosedShell(c.shell), c.plain);
        // A plain shell passes the check; every faulty one here is refused by it, so telling it plain would
        // change the verdict.
        EXPECT_EQ(CheckPasses(c.shell), c.plain);
    }
}
