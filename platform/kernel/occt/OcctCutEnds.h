#pragma once

// Cut ends that a face's division puts on an edge right beside one of the edge's vertices, moved onto that
// vertex. OCCT ends a cut across a face at a new vertex on the face's boundary edge, even where the piece of
// the edge between it and an end lies wholly within that end vertex's tolerance (v5_teapot's largest B-rep:
// an edge of 1.1e-5 between two vertices of 8e-5, at a pole, divided into pieces of 6.7e-6 and 4.4e-6). The
// new vertex then sits inside another's tolerance and the short piece on a face's side that its surface
// collapses, which a 3DM file's reader takes for part of the pole: saved and opened again, the B-rep has other
// edges. Only kernel sources include this.

#include <BRepTools_History.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <TopoDS_Shape.hxx>

// Records in `context`, for each vertex that `division` (the history from `original` to `divided`) made inside an
// edge of `original`, where the piece of that edge from it to the edge's end vertex lies wholly within that
// vertex's tolerance: the piece removed and the made vertex replaced by the end vertex (the nearer end's piece
// where both qualify). True when anything was recorded.
bool EndCutsAtNearbyVertices(const TopoDS_Shape& original, const BRepTools_History& division,
                             const TopoDS_Shape& divided, const Handle(ShapeBuild_ReShape)& context);
