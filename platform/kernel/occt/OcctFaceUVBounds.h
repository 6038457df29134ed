#pragma once

// A face's bounds in its parameter plane as ShapeAnalysis::GetFaceUVBounds finds them, to the bit, for less. OCCT
// adds a trim's points at the ends of its C2 stretches (or at 20 even steps) and, on every stretch, the points
// where Newton searches for the extremes of either coordinate stop (v3_Camera: 33 M instructions over the 39
// faces the crease division splits, most of it in the searches). The bounds are the extremes of those points
// alone, so a stretch whose poles lie well inside the box of the points already found adds nothing: its searches
// are left out. The crease division cuts its first and last patches at these bounds, so nothing but OCCT's own
// values will do. Only kernel sources include this.

#include <TopoDS_Face.hxx>

void OcctFaceUVBounds(const TopoDS_Face& face, double& umin, double& umax, double& vmin, double& vmax);
