#pragma once

// OCCT's checker on a whole shape (BRepCheck_Analyzer::IsValid), its faces on several threads: the faces go
// as OcctFacesToCheck gives them (a face with many holes in parts, each face on an analyzer of its own), and
// the shells and solids are checked as the checker checks them (a shell alone and in its solid, a solid
// alone), since they must see the faces whole.

#include <TopoDS_Shape.hxx>

// The checker's verdict; its exceptions pass to the caller.
bool IsValidShape(const TopoDS_Shape& shape);

// The checker's verdict on the shells and solids alone: every solid alone, its shells alone and in it (closed
// and oriented), and the shells outside solids alone; their faces are left to the caller.
bool ShellsAndSolidsPass(const TopoDS_Shape& shape);
