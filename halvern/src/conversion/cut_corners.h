// One-quad corners, and those on the cut along hard creases.  Each sector
// of the cut rounds a treated one-quad corner on its own, so that two
// sectors meeting along a hard crease would no longer share their border
// there: corners at the positions of hard-crease vertices are kept as they
// are.
#pragma once

#include "halvern.h"
#include "runtime/exact_positions.h"
#include "runtime/lib_array.h"

#include <cstdint>

// A boundary vertex with exactly two neighbours: the corner of one quad.
bool one_quad_corner(const tri_mesh* m, int32_t v);
// Every one-quad corner of m, ascending, as an shvec (null when there are
// none); *failed when memory runs out.
int32_t* one_quad_corners(const tri_mesh* m, bool* failed);

class cut_positions
{
public:
    // The positions of the ends of mesh's hard-creased edges; false when
    // memory runs out.
    bool build(const tri_mesh* mesh);
    // m's one-quad corners at these positions, ascending, as an shvec (null
    // when there are none); *failed when memory runs out.
    int32_t* corners_of(const tri_mesh* m, bool* failed) const;
    // A one-quad corner of m away from the cut.
    bool treated_corner(const tri_mesh* m, int32_t v) const;

private:
    struct point
    {
        double x[3];
    };
    bool contains(const double* p) const;
    lib_array<point> points_; // ascending
    exact_positions index_;    // of points_
};
