#pragma once

// A private copy of a shape for OCCT tools that may change the shapes they are
// given (the input of an operation is shared with the B-rep's cached shape).

#include <BRepTools_History.hxx>
#include <TopoDS_Shape.hxx>

struct OcctOwnCopy
{
    TopoDS_Shape shape;
    // Every face, edge and vertex of the original as modified into its copy.
    Handle(BRepTools_History) history;
};

OcctOwnCopy CopyForTool(const TopoDS_Shape& shape);
