#pragma once

// Faces gathered into shells and solids.

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

// A compound of the faces (each once) grouped by the edges they share: a shell per
// connected group; a group whose every edge (degenerate edges aside) is used
// twice closes a volume and becomes a solid, oriented with its normals outwards.
TopoDS_Shape OcctShellsOfFaces(const std::vector<TopoDS_Face>& faces);
