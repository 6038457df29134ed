// Ordering edges given as vertex pairs into one chain or closed loop.
#pragma once

#include <cstdint>

// The numbers of the pairs of one chain in walking order, as an shvec of
// int32 (room for n, its count the chain's length): it starts at the pair
// with the smallest vertex and runs forward until the loop closes or the
// walk ends, then, for an open chain, prepends the walk from the start
// pair's other end.  At a vertex only the first two pairs of each
// orientation that meet it are candidates, and the pair one came from is
// recognised by its vertices.  Null for n below 1 or when memory runs out.
int32_t* chain_edge_pairs(const int32_t (*pairs)[2], int32_t n);
