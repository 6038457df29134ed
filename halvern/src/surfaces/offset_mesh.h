// The mesh of an offset surface: a copy of a mesh whose attached surface is
// replaced by its offset, its edge curves moved onto the offset and its
// vertices, normals and curvature data evaluated there.
#pragma once

#include "halvern.h"

// A new mesh (freed with tri_mesh_free) carrying the offset by d of mesh's
// surface, or null: no surface ("exact_offset_surface(): sfd missing"), a
// surface that is already an offset ("exact_offset_surface(): sfc is an
// offset surface"), a surface without parameters ("exact_offset_surface():
// sfc is not parametric"), or no memory.  The source mesh is not changed.
tri_mesh* exact_offset_surface(const tri_mesh* mesh, double d);
