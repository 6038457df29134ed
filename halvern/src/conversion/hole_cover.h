// Closing the holes of a quad mesh, as the multilevel subdivision asks for
// it.  The ring growth that closes them belongs to the crease-sector
// preparation, which installs it here; until then no hole is closed.
#pragma once

#include "halvern.h"

#include <cstdint>

// Closes every hole of the mesh; *face_map (optional) receives an shvec
// with, per triangle of the changed mesh, its former index or -1 for a new
// one.  The number of faces added (0 for none), or -1 on failure.
using hole_boundaries_fn = int32_t (*)(tri_mesh* mesh, int32_t** face_map);

// Installs the hole closing; null restores the default, which closes
// nothing: 0, with the identity face map.
void set_tri_mesh_hole_boundaries_fn(hole_boundaries_fn fn);

int32_t tri_mesh_hole_boundaries(tri_mesh* mesh, int32_t** face_map);
