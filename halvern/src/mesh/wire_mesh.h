// Wire meshes: triangle meshes whose faces only carry curved edges.
#pragma once

#include "halvern.h"

// True for a triangle mesh (kind 0 to 3) with exactly one edge curve per
// face and every face's first and third corners at the same position; a
// mesh without faces and without edge curves is one.  Such a mesh stands
// for a set of curves and is not cleaned, decimated or rebuilt.
bool tri_mesh_is_wire(const tri_mesh* mesh);
