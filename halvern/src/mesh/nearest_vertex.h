// Nearest mesh vertex by a plain scan, for meshes without a tree.
#pragma once

#include "halvern.h"

// Index of the vertex nearest to (x, y, z), the first of equally near ones;
// -1 for a null mesh or one without vertices.
int32_t tri_mesh_nearest_vertex(const tri_mesh* mesh, double x, double y, double z);
