// Lookups in a mesh's open-addressing edge table (built by the fast edge
// listing): double hashing over slots 1 to size.
#pragma once

#include "halvern.h"

#include <cstdint>

struct tri_mesh_edge_hash_entry
{
    uint64_t key;  // smaller vertex in the low half, larger in the high half
    int64_t value; // what the listing stored (0 when it records presence only)
    uint32_t hash; // the entry's hash, 0 = empty
};

// The 32-bit hash of an edge key; never 0 for the library's indices.
uint32_t edge_hash_of(uint32_t lo, uint32_t hi);
// The stored value of the edge (lo < hi) as int32, or -1 when absent.
int32_t tri_mesh_edge_hash_find(const tri_mesh* mesh, uint32_t lo, uint32_t hi);
