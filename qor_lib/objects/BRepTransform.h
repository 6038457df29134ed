#pragma once

// Moving a kernel B-rep in place by a matrix.

#include "runtime/Matrix.h"

class IwBrep;

// Vertices, edge curves and surfaces follow the matrix. A rotation with translation and
// uniform scale moves the geometry exactly (analytic surfaces stay analytic); any other
// matrix first turns every surface into its B-spline form and moves control points.
// A matrix that mirrors also turns every face round, so solids keep their material
// inside. Tolerances are reset unless the matrix is a plain rigid motion.
bool Transform(IwBrep* brep, const BaseMatrix<double>& matrix);
