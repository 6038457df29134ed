// Conversion of one crease sector (a part of a creased mesh cut open along
// its hard creases) into B-spline surfaces.
#pragma once

#include "conversion/cut_corners.h"
#include "conversion/quadmesh_convert.h"

#include <cstdint>

// Where a sector lies in the progress of the whole conversion: faces done
// before it and the face count of all sectors.
struct sector_progress
{
    quad_progress_fn callback;
    int32_t done, total;
};

// Refines the sector in *slot (replacing it there; the caller destroys what
// the slot holds) until it is all quads with its extraordinary vertices
// apart, treating one-quad corners as valence1_behavior asks (0 leave, 1
// merge, 2 split; corners on the cut, at the positions in cut, are left
// as they are), rings its holes and converts it; semi-sharp creases are
// handled by quad layers (use_crease_layers 1) or by refining around them
// (0), each giving a first part of surfaces before those of the whole
// sector.  values: one per face of the sector as it came (or null); they
// follow every step, so *surface_values (with values) gets one per surface:
// the value of the faces it covers, -1 where it covers none.  With
// tables_built the caller vouches that the sector's faces and quads are in
// canonical order, no two faces alike, no side on a quad's diagonal and its
// tables exactly what the builds leave (as the split says of its parts).
// Null on failure, when nothing converts, or on a cancel.
iges_bspline_sfc** convert_crease_sector(tri_mesh** slot, int32_t use_crease_layers, int32_t bigpatch_type,
                                         int32_t valence1_behavior, const cut_positions& cut,
                                         const sector_progress& progress, const int32_t* values,
                                         int32_t** surface_values, bool tables_built = false);
