#pragma once

// What converting an object read from a 3DM file is expected to cost, for the order of the conversion pool.

#include <cstdint>

class ON_Object;

// In units of about a nanosecond: the record's bytes weighed by what converting its type costs per byte,
// and for B-reps and surfaces a millisecond for each face they will have once split where their surfaces
// lose tangent continuity (the split, the check and the display meshes grow with the faces, not with the
// bytes: a B-rep of 3 faces on creased surfaces becomes 61 faces).
std::uint64_t ONConversionCost(const ON_Object& object, std::uint64_t recordBytes);
