#pragma once

// Whether points lie inside a planar face's outer wire of lines and circular arcs as OCCT's classifier of
// that wire (BRepTopAdaptor_FClass2d) tells, in closed form. The classifier samples the wire's trims into a
// polygon and tells a point's side by it: making that polygon costs as much as the rest of a holed face's
// check. Every vertex of the polygon lies on the trims, each of its sides between two samples of one trim (or
// across the gap between two trims' ends), and it samples a circular trim at evenly spaced parameters, no
// fewer than forty steps over its range (half of the 79 it takes in OCCT 7.6: four times the twenty samples
// its adaptor gives a circle). So each side lies within the sagitta of a fortieth of its arc, and a point
// further than that (with the gaps and the classifier's own tolerance) from every trim has the same winding
// about the polygon as about the trims, which is counted exactly from the crossings of a ray from it by
// chords of the trims. Only kernel sources include this.

#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt2d.hxx>

#include <vector>

// True only where the classifier of the forward face bounded by `outer` alone tells every point IN: the face
// lies on a plane placed without scaling; every edge of the wire, met once, runs forward or reversed on a
// line or circle trim of the face over a range long enough that no sample is dropped; the edges follow one
// another by their vertices in one cycle; the wire goes anticlockwise about an area its polygon keeps clear
// of its refinement (OCCT samples a thin wire again, more finely); and each point lies inside the trims,
// winding once, far enough from them that no polygon of such samples passes it. False tells nothing: the
// classifier tells then. OCCT's exceptions pass to the caller.
bool IsSurelyInsideOuterWire(const TopoDS_Face& forward, const TopoDS_Wire& outer,
                             const std::vector<gp_Pnt2d>& points);
