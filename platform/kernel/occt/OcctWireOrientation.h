#pragma once

// Whether a face of one wire bounds material on that wire's inside, as OCCT's checker asks of it
// (BRepCheck_Face::OrientationOfWires). The checker samples the wire into a polygon, with the edges' curves in
// space beside its trims, and takes the sign of the polygon's area: most of a made face's check. The area
// integrated along the trims tells the same sign wherever it is far from nought, which needs a small part of
// those evaluations. Only kernel sources include this.

#include <TopoDS_Face.hxx>

// True only where the checker's step finds no fault: the face, taken forward, has one wire, is not infinite,
// every edge of the wire runs forward or reversed on a trim of the face, and the area the wire goes about
// anticlockwise in the parameter plane is at least a tenth of the wire's box there, beyond what a polygon of the
// checker's sampling could turn the other way. False otherwise (several wires, a thin or turned wire, an edge
// inside the face, a missing trim): the checker's step tells then. OCCT's exceptions pass to the caller.
bool ClearlyBoundsMaterial(const TopoDS_Face& face);
