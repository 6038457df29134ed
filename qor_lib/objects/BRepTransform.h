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
// are reset after a uniform scale.
bool Transform(IwBrep* brep, const BaseMatrix<double>& matrix);
