/*
 * Cuts a sector into submeshes, converts them one after another and gathers their surfaces, with
 * any face values, into a single list. The seams, holes and values made by the cut are matched to
 * the submeshes by index. Progress is shared out by face count, and a cancel or failure midway
 * gives up the surfaces gathered so far, so the caller gets the complete list or null.
 */
#include "conversion/sector_multilevel.h"

#include "conversion/ex_vertex_surfaces.h"
#include "conversion/multilevel_subdivide.h"
#include "conversion/quad_topology.h"
#include "mesh/tri_mesh.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cerrno>

namespace
{
// The submeshes with their lists, released together.
struct submeshes
{
    tri_mesh** meshes = nullptr;
    int32_t** seams = nullptr;
    int32_t** values = nullptr;
    int32_t** holes = nullptr;
    submeshes() = default;
    submeshes(const submeshes&) = delete;
    submeshes& operator=(const submeshes&) = delete;
    ~submeshes()
    {
        tri_meshv_free(meshes);
        shvecv_free(seams);
        shvecv_free(values);
        shvecv_free(holes);
    }
};

const int32_t* entry(int32_t** lists, uint64_t i)
{
    // An index past the list's end reads as null, so a submesh without an entry is converted
    // without one.
    return i < shvec_size(lists) ? lists[i] : nullptr;
}
} // namespace

iges_bspline_sfc** convert_sector_multilevel(tri_mesh* sector, int32_t bigpatch_type,
                                             int32_t valence1_behavior, const cut_positions& cut,
                                             const sector_progress& progress, const int32_t* values,
                                             int32_t** surface_values)
{
    // Kept apart from the returned list, because a null list alone is not treated as an error.
    bool failed = false;
    // The corners kept whole: all of them, or those on the cut.
    int32_t* corners =
        valence1_behavior == 0 ? one_quad_corners(sector, &failed) : cut.corners_of(sector, &failed);
    if (failed)
        return nullptr;
    submeshes parts;
    parts.meshes = multilevel_subdivide(sector, corners, 0, nullptr, &parts.seams, values,
                                        values ? &parts.values : nullptr, &parts.holes);
    shvec_free(corners);
    if (!parts.meshes)
        return nullptr;
    const uint64_t n = hvec_size(parts.meshes);
    int64_t sum = 0;
    for (uint64_t i = 0; i < n; ++i)
        sum += parts.meshes[i] ? parts.meshes[i]->numf : 0;
    int32_t done = progress.done;
    surface_output out;
    for (uint64_t i = 0; i < n; ++i)
    {
        if (log_level.load() != 0)
            print_info("in subdivided[] loop, i=%d\n", int(i));
        if (progress.callback && progress.callback(done, progress.total) != 0)
            return nullptr;
        tri_mesh* part = parts.meshes[i];
        if (!part)
            continue;
        // The submeshes' face total need not equal the sector's, so each gets its proportion of
        // the sector's count: with 100 sector faces and submeshes of 300 and 100, the ranges are
        // 75 and 25. Rounding down keeps their sum within the sector's count.
        const int32_t range = sum > 0 ? int32_t(int64_t(sector->numf) * part->numf / sum) : 0;
        int32_t* part_values = nullptr;
        // Reset for each submesh: a null result aborts the whole conversion at once only when
        // errno says memory ran out.
        errno = 0;
        iges_bspline_sfc** records = convert_quadmesh_to_curved_surface(
            part, entry(parts.seams, i), entry(parts.holes, i), bigpatch_type, progress.callback, done, range,
            progress.total, values ? entry(parts.values, i) : nullptr, values ? &part_values : nullptr);
        if ((!records && errno == ENOMEM) || !out.adopt(records, part_values))
            return nullptr;
        done += range;
    }
    iges_bspline_sfc** records = nullptr;
    int32_t* out_values = nullptr;
    if (out.size() == 0 || !out.release(&records, values && surface_values ? &out_values : nullptr))
        return nullptr;
    // Written on success only; on every null return the caller's pointer keeps its old value.
    if (surface_values && values)
        *surface_values = out_values;
    return records;
}
