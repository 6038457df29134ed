#pragma once

// Shared edge polylines are straight chords of curved edges. Where a face is
// narrower than a chord's sag (a thin ring between two concentric circles),
// the chords of one edge cross those of another in the face's parameters, and
// the face's boundary folds over itself: its triangles overlap and stick out
// of the face. Such edges are prepared again with finer angles until the
// face's boundary is simple.

#include "tessellation/TessEdgeData.h"

#include <vector>

// The edges whose shared polylines cross another part of the boundary of one
// of their faces: in the face's plane when its mesh is flat, else in its
// normalised parameters. Each edge once, in the map's order.
std::vector<TessEdgeData*> FindCrossingEdges(TessEdgeMap& edgeMap, const TessFaceMap& faceMap);

// Prepares the crossing edges of every face again, halving their angles (at
// most five times), until no face's boundary crosses itself. Angles in degrees,
// as PrepareEdge takes them. Returns the number of edges prepared again.
// Runs after every edge is prepared and before any face is aligned.
uint64_t RefineCrossingEdges(TessEdgeMap& edgeMap, TessFaceMap& faceMap, double angleDegrees,
                             double avoidSmallerThan, double roughAngleDegrees);
