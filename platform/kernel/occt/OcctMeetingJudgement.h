#pragma once

// OCCT's checker's judgement of what the intersection of the trims of two edges of a wire found
// (BRepCheck_Wire::SelfIntersect): a point inside a trim, or an overlap bounded at both ends, is no fault where
// the edges meet there at a vertex they share. Most such findings lie at a shared vertex by its tolerance, which
// the checker tells from the edges' curves in space at once; telling it here spares the checker's step, which
// otherwise intersects every pair of the wire's trims again for the one finding. Only kernel sources include
// this.

#include <GeomAbs_CurveType.hxx>
#include <Geom2dInt_GInter.hxx>
#include <TopoDS_Edge.hxx>

// Whether the checker accepts what `intersection` found, made as the checker makes it with the trim of `first`
// (a curve of `firstType`) as its first curve and that of `second` as its second, judged in the checker's own
// arithmetic: an intersection that failed; each point inside a trim at a parameter beyond either edge's curve
// in space (which the checker passes over) or whose points on both edges' curves lie within 1.1 times the
// tolerance of a vertex the edges share; each bounded overlap with an end at an end of both trims (unless both
// are lines) or there. False where the checker would refuse or look further (its measure of how far the edges
// stray from the line to the vertex), or an edge has no curve in space. OCCT's exceptions pass to the caller.
bool CheckerAcceptsMeeting(const Geom2dInt_GInter& intersection, const TopoDS_Edge& first, GeomAbs_CurveType firstType,
                           const TopoDS_Edge& second, GeomAbs_CurveType secondType);
