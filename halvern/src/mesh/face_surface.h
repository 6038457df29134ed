// The source surface of a face, when the mesh's surface description keeps
// one per face (codes 25 and 26): faces with equal references lie on the
// same surface.
#pragma once

#include "curves/typed_data.h"
#include "runtime/hvec.h"

inline const void* face_surface(const tri_mesh* mesh, int32_t face)
{
    const sfcdata* s = mesh->sfcdata;
    if (!sfc_is_per_face(s) || !s->payload || uint64_t(face) >= hvec_size(s->payload))
        return nullptr;
    return static_cast<void* const*>(s->payload)[face];
}

inline bool has_face_surfaces(const tri_mesh* mesh)
{
    return sfc_is_per_face(mesh->sfcdata) && mesh->sfcdata->payload;
}
