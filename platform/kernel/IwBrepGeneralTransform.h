#pragma once

// Moving a B-rep in place by a general affine matrix: mirrors, scalings that differ by direction, shears.
// A mirror (with a uniform scale) keeps exact surfaces and turns the faces round so that solids keep their
// material inside; any other matrix moves every face, edge and trim in its B-spline form together, so
// that edges and trims keep agreeing.  Elements keep their attributes.

#include "platform/kernel/IwBase.h"

class IwBrep;

// matrix[i] is the image of axis i (i < 3) and matrix[3] the translation, as rows of the row-vector
// convention.  1000 when the B-rep was changed; 1001, the B-rep unchanged, for a matrix that flattens, or
// when the result is not a valid B-rep or does not convert back to OCCT.
IwStatus IwTransformBrepGenerally(IwBrep& brep, const double matrix[4][3]);
