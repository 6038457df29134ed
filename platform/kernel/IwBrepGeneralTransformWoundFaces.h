#pragma once

// Faces whose trims wind more than once round a periodic surface (a bottle's thread on its cylinder) are
// given, in place, a non-periodic B-spline form over the parameter range their trims use, with the
// surface's own parametrisation, so that their trims stay valid as they are. OCCT's B-spline form of such a
// face covers one period only, and its trims re-fitted to it come back with tolerances of a sizeable part of
// the shape.

class TopoDS_Shape;

// Changes the faces of `shape` itself: only for a private copy.
void UnwindWoundFaces(const TopoDS_Shape& shape);
