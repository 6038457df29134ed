// Neighbour lists after diagonals left the edge table.
#pragma once

#include "halvern.h"

// When the mesh's flags say its neighbour lists may be stale (0x400), drops
// from every list the vertices no longer joined by an edge, keeping the
// order, and clears the flag.
void tri_mesh_prune_neighbours(tri_mesh* mesh);
