#include "platform/kernel/occt/OcctPlainSolid.h"

#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Iterator.hxx>

bool IsPlainSolid(const TopoDS_Solid& solid)
{
    TopoDS_Iterator child(solid);
    if (!child.More() || child.Value().ShapeType() != TopAbs_SHELL)
        return false;
    const TopoDS_Shape shell = child.Value();
    child.Next();
    if (child.More())
        return false;
    // A shell with an internal face counts as internal, and a solid of internal shells only is refused.
    TopTools_MapOfShape faces;
    for (TopoDS_Iterator face(shell); face.More(); face.Next())
        if (face.Value().ShapeType() != TopAbs_FACE || face.Value().Orientation() == TopAbs_INTERNAL ||
            !faces.Add(face.Value()))
            return false;
    return true;
}
