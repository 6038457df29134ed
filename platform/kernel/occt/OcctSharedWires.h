#pragma once

// The wires that faces checked one by one hold whole in common. A wire's steps in the check (its own, its
// edges' and vertices', and theirs in its face: the edges' trims, the wire's crossings and closure there) read
// the wire's edges as placed and turned and the face's surface, placement, tolerance and orientation, and the
// rest of the face only through edges met twice in it. Where neither face meets an edge twice, a wire over the same edges in a face alike gets the same
// statuses in both, so a check of every face needs those steps once, in the first face holding the wire: the
// parts of a face with many holes (occt/OcctFacesToCheck) each hold its outer wire so. Only kernel sources
// include this.

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

// For each of the faces, its wires (as the face holds them) whose steps in the face an earlier one of them takes.
std::vector<std::vector<TopoDS_Shape>> WiresOfEarlierFaces(const std::vector<TopoDS_Face>& faces);
