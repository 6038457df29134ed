#pragma once

// Whether a face's wires bound its material as OCCT's checker asks of them (BRepCheck_Face::OrientationOfWires):
// one outer wire about the material and the others holes in it. The checker samples each wire into a polygon,
// with the edges' curves in space beside its trims, tells a wire's turn from the sign of its polygon's area and
// classifies a point of each wire against every other polygon: most of a made face's check. The area integrated
// along the trims tells the same sign wherever it is far from nought, with a small part of those evaluations,
// and only the outer wire's polygon is needed where the holes' boxes keep apart. Only kernel sources include
// this.

#include <TopoDS_Face.hxx>

class OcctOuterWireClassifiers;

// True only where the checker's step finds no fault: the face, taken forward, is not infinite, every edge of
// its wires runs forward or reversed on a trim of the face, the area each wire goes about in the parameter plane
// is at least a tenth of its box there (beyond what a polygon of the checker's sampling could turn the other
// way), one wire going anticlockwise and the others clockwise; where there are several (`wiresApart`: the
// checker's step found no two of them crossing) each hole's point lies inside the outer wire by the checker's
// classifier of it (told without it where occt/OcctPlainNesting shows it), and no wire's point lies in the box
// of a hole other than its own. False otherwise (a thin, turned or misplaced wire, holes whose boxes meet, an
// edge inside the face, a missing trim): the checker's step tells then. The outer wire's classifier comes from `shared` where given, so that faces with one outer wire
// make it once. OCCT's exceptions pass to the caller.
bool ClearlyBoundsMaterial(const TopoDS_Face& face, bool wiresApart, OcctOuterWireClassifiers* shared = nullptr);
