#pragma once

// B-spline forms, in place, of every face and edge of a shape that has other geometry, each keeping the
// parametrisation of what it replaces (within 1e-9), so that trims, ranges and vertex parameters stay valid
// as they are. A general transform then moves poles only. OCCT's own conversion re-fits the trims of every
// face it touches: trims that wind more than once round a periodic surface (a bottle's thread) come back off
// their faces, and trims that already lay off them come back farther.

class TopoDS_Shape;

// Whether some face's trims wind more than once round its periodic surface.
bool HasWoundFace(const TopoDS_Shape& shape);

// Changes the faces and edges of `shape` itself: only for a private copy. False, with the shape partly
// changed, where some face or edge has no such form.
bool GiveBSplineForms(const TopoDS_Shape& shape);
