#pragma once

// Whether a wire's edges are free of crossings on a face as OCCT's checker sees it (BRepCheck_Wire::SelfIntersect
// finding no fault). The checker intersects each trim with itself and every two trims whose boxes meet, and
// a box of a whole trim holds much of the parameter plane: a long curved edge's box meets those of edges far
// from it, and each such pair is a costly curve intersection that finds nothing. Here a pair is intersected only
// where boxes of the trims' spans meet too, and a trim with itself only where it is no line or conic (whose
// intersection with itself seeks nothing) and its spans cannot show that it never comes back to itself
// (occt/OcctTrimSpans), a closed trim's first and last spans taken apart where its closure keeps them apart as
// it keeps neighbours apart at their shared end. Neighbours whose span boxes meet at their shared vertex mostly leave it at an angle or
// run on in line, a straight trim and a curve or two curves: where their poles show them clear of each other but
// at that point, they are not intersected either. Only kernel sources include this.

#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

// True only where the checker's step finds no fault: every trim there, each intersection of a trim with itself
// and of two trims made as the checker makes it, and none of them finding a point inside a trim or a bounded
// overlap but where two edges meet at a vertex they share as the checker tells it at once
// (occt/OcctMeetingJudgement). False where that cannot be told without the checker's further judgement of what
// was found (how far the edges stray from the line to the vertex), or where a trim is missing: the checker's
// step tells then.
// The wire is `wire` as the checker's record holds it, `face` the face it is checked in. The intersections
// spread over `threads` threads (the calling thread included); the answer does not depend on them. OCCT's
// exceptions pass to the caller.
bool IsFreeOfSelfCrossing(const TopoDS_Wire& wire, const TopoDS_Face& face, int threads);
