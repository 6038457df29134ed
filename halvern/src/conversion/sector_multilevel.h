// The multilevel road of a crease sector without creases.
#pragma once

#include "conversion/crease_sector.h"

#include <cstdint>

// Cuts the sector into submeshes that convert mostly without
// extraordinary-vertex patches and converts each in turn; one-quad corners
// are kept whole with valence1_behavior 0 and on the cut (the positions in
// cut), split otherwise.  values (one
// per sector face, or null) follow into *surface_values.  Null on failure,
// when nothing converts, or on a cancel.
iges_bspline_sfc** convert_sector_multilevel(tri_mesh* sector, int32_t bigpatch_type,
                                             int32_t valence1_behavior, const cut_positions& cut,
                                             const sector_progress& progress, const int32_t* values,
                                             int32_t** surface_values);
