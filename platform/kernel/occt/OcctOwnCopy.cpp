/*
 * Duplicates a shape and keeps the mapping from original to copy.
 */
#include "platform/kernel/occt/OcctOwnCopy.h"

#include <BRepBuilderAPI_Copy.hxx>

OcctOwnCopy CopyForTool(const TopoDS_Shape& shape)
{
    // By default this duplicates the geometry too, but not triangulations.
    BRepBuilderAPI_Copy copy(shape);
    TopTools_ListOfShape arguments;
    arguments.Append(shape);
    return {copy.Shape(), new BRepTools_History(arguments, copy)};
}
