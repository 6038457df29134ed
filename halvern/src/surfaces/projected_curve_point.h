// Curves projected onto the surface of a one-surface mesh: a FUNCTION
// segment whose geometry is the nearest-point projection of another curve.
// Its callbacks belong to the projection code, which installs the point
// callback here so that strip normals can recognise such segments; until
// then none is recognised.
#pragma once

#include "curves/planar_curve_on_surface.h"
#include "halvern.h"

#include <cstdint>

struct cedge;
struct typed_data;

struct projected_curve_data
{
    cedge* curve;        // the projected curve; its normalised parameter is the segment's
    tri_mesh* mesh;      // its attached surface data is the target surface
    mesh_search* search; // the search structure of that surface
    int32_t resolution;  // grid hint whenever the search is rebuilt
    int32_t reserved;
};
static_assert(sizeof(projected_curve_data) == 32);

void set_projected_curve_fn(cedge_point_fn f);
// The data record when seg is a FUNCTION segment whose point callback is the
// installed one, else null.
projected_curve_data* projected_curve_of(const cedge* seg);

// The surface point nearest to the curve at normalised parameter g (within
// 1e-9 of the domain's extent, no distance limit), with its (u, v) and the
// surface when uv and sfc are given.  Null data gives (0, 0, 0) and leaves
// uv and sfc untouched; a point not inverted gives the infinite point.
void tmesh_sfc_point_of_curve(double out[3], const projected_curve_data* data, double uv[2],
                              const typed_data** sfc, double g);
