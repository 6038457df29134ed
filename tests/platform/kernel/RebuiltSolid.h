#pragma once

// A solid rebuilt from another's faces, each face first given to a test's change.

#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <functional>

// The solid's faces, each given to `change` with its index (a null face is left out), in one closed shell.
inline TopoDS_Shape RebuiltSolid(const TopoDS_Shape& solid,
                                 const std::function<TopoDS_Shape(const TopoDS_Shape&, int)>& change)
{
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    int index = 0;
    for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next())
    {
        const TopoDS_Shape face = change(f.Current(), index++);
        if (!face.IsNull())
            builder.Add(shell, face);
    }
    shell.Closed(Standard_True);
    TopoDS_Solid rebuilt;
    builder.MakeSolid(rebuilt);
    builder.Add(rebuilt, shell);
    return rebuilt;
}
