// Finds the creased edges of a mesh again after its vertices and edges have
// been renumbered.
#pragma once

#include "halvern.h"

#include <cstdint>

// ends holds, per entry of the mesh's creases in list order, the positions
// of the edge's two ends before the renumbering; count is the number of
// entries it holds.  Each entry takes the index of the edge that now joins
// vertices lying within 1e-13 of those positions and keeps its sharpness;
// entries without such an edge are dropped with a message.  The list is
// then sorted by edge index.  0 when every creased edge was found again,
// 1 when some were dropped, -1 on failure (a count that does not match the
// creases, no vertices, no edge table, or no memory), the list unchanged.
int32_t update_creased_edge_array_ei(tri_mesh* mesh, const double (*ends)[2][3], int64_t count);
