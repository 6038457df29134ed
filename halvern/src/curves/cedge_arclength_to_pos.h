// The arc length of a curved edge from its start to a position on it.
#pragma once

struct cedge;
struct cedge_point_rec;

// The length of the part before pos (its segment and parameter t); 0 when
// that part is empty or memory runs out.
double cedge_arclength_to_pos(const cedge* head, const cedge_point_rec& pos);
