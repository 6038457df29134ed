#pragma once

// Moving a kernel B-rep in place by a matrix.

#include "runtime/Matrix.h"

class IwBrep;

// Vertices, edge curves and surfaces follow the matrix. A rotation with translation and
// uniform scale moves the geometry in place and exactly (analytic surfaces stay analytic);
// when a curved surface's parameters would follow the scale (a cylinder's height), and for
// mirrors and any other matrix, the kernel's general transform moves surfaces, edges and
// trims together (a mirror also turns every face round, so solids keep their material
// inside). A matrix that flattens, or a result that is not a valid B-rep, fails. Tolerances
// are reset after a uniform scale. movedInPlace, when given, tells whether the B-rep was moved in
// place (see MovesInPlace).
bool Transform(IwBrep* brep, const BaseMatrix<double>& matrix, bool* movedInPlace = nullptr);

// Whether Transform moves the B-rep in place: a rotation with translation, or with a uniform scale that
// every curved surface takes in its exact form.  Every element then stays where it is in the B-rep and
// keeps its parameters; only the geometry moves.
bool MovesInPlace(const IwBrep& brep, const BaseMatrix<double>& matrix);
