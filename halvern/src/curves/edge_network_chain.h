// The table of distinct end points of an edge network, which the hole
// covering and the trimming code order and join curves by.
#pragma once

#include <cstdint>

struct edge_network;

// Fills the network's point table: the start and end points of its cedges,
// points within 5e-11 of the largest coordinate (at least 1) of each other
// counted once, in descending (x, y, z) order.  An older table is released
// first.  0, or -1 for a null network or when memory runs out (the network
// then has no table).
int32_t edge_network_chain(edge_network* net);
