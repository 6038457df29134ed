#pragma once

// Whether two wires of a face cross, with the verdict of OCCT's checker (BRepCheck_Face::IntersectWires) for
// the same face. The checker intersects the trims of every two edges of two wires whose boxes in the face's
// parameter plane meet, and a box of a whole trim holds much of the plane: a hole's edges all meet the box of an
// outer wire's long edge, and each such pair is a costly curve intersection that finds nothing. Here a pair is
// intersected only where boxes of the trims' spans meet too (each span's poles, which hold it, widened well
// beyond the intersection's own tolerance), and the wires whose boxes meet are found by a sweep rather than pair
// by pair. Every pair intersected is intersected and judged as the checker does, so the verdict is its verdict.
// Only kernel sources include this.

#include <BRepCheck_Status.hxx>
#include <TopoDS_Face.hxx>

// BRepCheck_NoError, BRepCheck_IntersectingWires, or BRepCheck_RedundantWire for a wire met twice; OCCT's
// exceptions pass to the caller.
BRepCheck_Status WireCrossing(const TopoDS_Face& face);
