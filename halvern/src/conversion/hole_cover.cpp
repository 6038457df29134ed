#include "conversion/hole_cover.h"

#include "runtime/hvec.h"

#include <atomic>
#include <numeric>

namespace
{

int32_t close_no_hole(tri_mesh* mesh, int32_t** face_map)
{
    if (!face_map)
        return 0;
    *face_map = static_cast<int32_t*>(shvec_new(uint64_t(mesh->numf), sizeof(int32_t)));
    if (!*face_map)
        return -1;
    std::iota(*face_map, *face_map + mesh->numf, 0);
    return 0;
}

std::atomic<hole_boundaries_fn> installed{close_no_hole};

} // namespace

void set_tri_mesh_hole_boundaries_fn(hole_boundaries_fn fn)
{
    installed.store(fn ? fn : close_no_hole);
}

int32_t tri_mesh_hole_boundaries(tri_mesh* mesh, int32_t** face_map)
{
    if (face_map)
        *face_map = nullptr;
    return mesh ? installed.load()(mesh, face_map) : -1;
}
