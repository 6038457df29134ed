// The parameter rectangle of a surface by its code: where projections,
// inversions, samplers and intersections start from.
#pragma once

#include <cstdint>

// Writes (umin, umax, vmin, vmax) of the surface with the given code and
// body.  0 when the code has a domain of its own; 1 when the default unit
// square was written (every other code, or a missing body).
int sfcdata_domain(uint32_t code, const void* body, double out[4]);
