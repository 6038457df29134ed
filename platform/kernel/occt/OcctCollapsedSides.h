#pragma once

// Degenerate edges across the jumps of a face's loop along a side that its surface collapses to a point.
// A loop may leave the side at one parameter and come back at another with no edge between (a crease
// division's pieces at a pole do), which the checker takes and a 3DM file's writer closes with a singular
// trim, so that the B-rep saved and opened again has an edge more; at a vertex that the loop passes more than
// once the checker can no longer tell which way it goes on. Only kernel sources include this.

#include <ShapeBuild_ReShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

// Records in `context`, for each face of `shape` that is not among `unchanged` and whose surface is a B-spline,
// a degenerate edge from the end of each use of an edge to the start of the next where the two lie apart on a
// side whose poles all lie within `tolerance` of each other (the B-rep's tolerance, as a 3DM file's writer
// tells a collapsed side), the side's points between them all within the vertex's tolerance. The next use at
// a vertex is the one that starts nearest in the parameter plane. True when anything was recorded.
bool CloseJumpsAlongCollapsedSides(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& unchanged,
                                   double tolerance, const Handle(ShapeBuild_ReShape)& context);
