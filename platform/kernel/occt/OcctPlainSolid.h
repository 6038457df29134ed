#pragma once

// A solid that OCCT's own check of solids (BRepCheck_Solid) is sure to pass, told without it. That check
// looks for a face met twice, children that are no shells, shells all internal, and where a solid has two
// closed shells or more, which of them hold material and whether one lies outside another; for one shell it
// still allocates the classifier records and tells whether the shell is closed, which costs more than the
// rest of it. Only kernel sources include this.

#include <TopoDS_Solid.hxx>

// True only for a solid of one shell whose children are faces, none internal and none met twice: the solid
// check finds nothing there. False where that is not so; the solid check tells then.
bool IsPlainSolid(const TopoDS_Solid& solid);
