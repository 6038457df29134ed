// A closed shell is told plainly oriented, the checker's orientation step skipped, only where that step finds
// nothing in its solid; shells with a face turned over, met twice or an edge held by three faces go to it.

#include "RebuiltSolid.h"
#include "platform/kernel/occt/OcctShellOrientation.h"

#include <BRepCheck_Shell.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
TopoDS_Shell ShellOf(const TopoDS_Shape& solid)
{
    return TopoDS::Shell(TopoDS_Iterator(solid).Value());
}

// The checker's verdict on the shell in its solid, orientation included.
bool PassesInItsSolid(const TopoDS_Shape& solid)
{
    const Handle(BRepCheck_Shell) record = new BRepCheck_Shell(ShellOf(solid));
    record->InContext(solid);
    for (const BRepCheck_Status status : record->StatusOnShape(solid))
        if (status != BRepCheck_NoError)
            return false;
    return true;
}

// A box's faces in a new shell, the first one given to `change`, with `extra` added.
TopoDS_Shape Box(const std::function<TopoDS_Shape(const TopoDS_Shape&)>& change, bool extra = false)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    const TopoDS_Shape rebuilt =
        RebuiltSolid(box, [&](const TopoDS_Shape& face, int i) { return i == 0 ? change(face) : face; });
    if (extra)
    {
        // A face of its own over the first face's wires: each of those edges is then held by three faces.
        const TopoDS_Shape first = TopExp_Explorer(box, TopAbs_FACE).Current();
        TopoDS_Shape again = first.EmptyCopied();
        BRep_Builder builder;
        for (TopoDS_Iterator wire(first); wire.More(); wire.Next())
            builder.Add(again, wire.Value());
        TopoDS_Shell shell = ShellOf(rebuilt);
        shell.Free(Standard_True);
        builder.Add(shell, again);
    }
    return rebuilt;
}
} // namespace

TEST(ShellOrientation, IsToldPlainOnlyWhereTheCheckersStepFindsNothing)
{
    const auto same = [](const TopoDS_Shape& face) { return face; };
    struct Case
    {
        std::string name;
        TopoDS_Shape solid;
        bool plain;
    };
    const std::vector<Case> cases{
        {"a box", BRepPrimAPI_MakeBox(10, 20, 30).Solid(), true},
        {"a box's faces in a shell of their own", Box(same), true},
        {"a cylinder, its seam held twice by its side", BRepPrimAPI_MakeCylinder(5, 10).Solid(), true},
        {"a sphere, with degenerated edges", BRepPrimAPI_MakeSphere(5).Solid(), true},
        {"a face turned over", Box([](const TopoDS_Shape& face) { return face.Reversed(); }), false},
        {"a face's edges held by a third face", Box(same, true), false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(IsPlainlyOriented(ShellOf(each.solid)), each.plain);
        EXPECT_EQ(PassesInItsSolid(each.solid), each.plain) << "the rows not told plain are ones the checker refuses";
    }
}
