#pragma once

// Whether OCCT's checker of an edge in a face (BRepCheck_Edge::InContext) would find its curves there apart
// from the edge, told without it. Its comparison of the edge's curve in space with each trim on the face, at
// evenly spread points, copies the face's surface and the curve and sets up a curve-on-surface adaptor each
// time; the same points compared on the curves themselves tell where they all lie well within the edge's
// tolerance, and the checker's other steps (flags, ranges, a trim on the face at all) are its own to give.
// Only kernel sources include this.

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

class OcctTraceMeasures;

// True only where the checker's geometric comparison of the edge with its trims on the face would find
// nothing: the edge same-parameter and same-range, its curve in space its reference, each trim on the face
// (both of a seam) held over the edge's interval, and at each of the checker's points, at the checker's very
// parameters, the trim's point on the surface nearer to the edge's than its tolerance by more than the
// rounding of the two evaluations (told in closed form over the whole interval where the edge and the
// trim's image on the surface are both lines or both circles run by the same angle, and from points evaluated
// directly where the edge is a line, circle or ellipse, the trim one polynomial piece and the surface a plane
// or a cylinder: occt/OcctPlainPoints). False where that cannot
// be told so (no trim on the face, placed geometry, a trim held over another interval, a distance near the
// tolerance): the checker's comparison tells then. A trim `measured` already (making its edge same-parameter
// measured it at the checker's points) is not evaluated again. OCCT's exceptions pass to the caller.
bool TrimsLieOnEdge(const TopoDS_Edge& edge, const TopoDS_Face& face,
                    const OcctTraceMeasures* measured = nullptr);
