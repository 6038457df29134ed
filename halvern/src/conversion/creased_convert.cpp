// The library's entry from a creased polygon mesh to B-spline surfaces:
// argument checks, the cut into crease sectors and the loop over them.
#include "halvern.h"

#include "conversion/crease_cut.h"
#include "conversion/basis_table_scope.h"
#include "conversion/crease_sector.h"
#include "conversion/ex_solve_cache.h"
#include "conversion/ex_vertex_surfaces.h"
#include "conversion/face_regions.h"
#include "conversion/multilevel_switch.h"
#include "conversion/neighbour_prune.h"
#include "conversion/sector_face_maps.h"
#include "conversion/sector_multilevel.h"
#include "mesh/mesh_check.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"

#include <cerrno>

namespace
{
constexpr const char* caller = "convert_creased_mesh_to_bigpatches";

// The caller's callback, seen through a relay that remembers a cancel, so
// that a cancel deep inside a sector's conversion also ends the loop.  One
// conversion runs per thread at a time.
struct cancel_state
{
    quad_progress_fn callback;
    bool cancelled;
};
thread_local cancel_state* current_cancel = nullptr;

int32_t relay_progress(int32_t done, int32_t total)
{
    cancel_state* s = current_cancel;
    if (!s || s->cancelled)
        return 1;
    const int32_t answer = s->callback(done, total);
    s->cancelled = answer != 0;
    return answer;
}

class cancel_scope
{
public:
    explicit cancel_scope(quad_progress_fn callback) : state_{callback, false}, outer_(current_cancel)
    {
        current_cancel = &state_;
    }
    cancel_scope(const cancel_scope&) = delete;
    cancel_scope& operator=(const cancel_scope&) = delete;
    ~cancel_scope() { current_cancel = outer_; }
    quad_progress_fn relay() const { return state_.callback ? relay_progress : nullptr; }
    bool cancelled() const { return state_.cancelled; }

private:
    cancel_state state_;
    cancel_state* outer_;
};

// The crease sectors, each with its vertex lists, edge table and quad table;
// *built receives per sector whether its order and tables are the ones the
// sort and the builds would leave, as the split vouches (or null).
tri_mesh** crease_sectors(const tri_mesh* mesh, uint8_t** built)
{
    *built = nullptr;
    // The split reads no vertex list of the cut: it makes each part's.  A
    // mesh without hard creases comes with its face lists, current.
    bool tables_read = false;
    // No sector step reads the input's normals (the crease layers make the
    // ones they read), so the cut and its parts are made without them.
    tri_mesh* cut = cut_along_hard_creases(mesh, false, &tables_read, false);
    if (!cut)
        return nullptr;
    // The cut is the library's own, made sound from the checked input; its
    // tables, where the cut checked them, are not checked again.
    tri_mesh** sectors =
        tri_mesh_split_components(cut, SPLIT_WITHOUT_FACE_LISTS | SPLIT_FACE_LISTS_CURRENT | SPLIT_PRUNED_NEIGHBOURS |
                                           SPLIT_MESH_CHECKED | (tables_read ? SPLIT_TABLES_READ : 0u),
                                  built);
    tri_mesh_destroy(cut, TM_FREE_ALL);
    bool ok = sectors != nullptr && (mesh->numf == 0 || hvec_size(sectors) > 0);
    // The split gives each part its face lists: they are not built twice.
    for (uint64_t k = 0; ok && k < hvec_size(sectors); ++k)
        ok = sectors[k] && (((sectors[k]->flags & TM_VERT_FACES) && sectors[k]->vert_faces) ||
                            tri_mesh_build_vertex_faces(sectors[k]) == 0);
    // The split builds a part's edge table (quad diagonals left out) when
    // the cut mesh has one: the same table is not built twice.
    for (uint64_t k = 0; ok && k < hvec_size(sectors); ++k)
        ok = (sectors[k]->flags & TM_EDGES) || tri_mesh_build_edges_pruned(sectors[k]) != TOPO_FAILED;
    for (uint64_t k = 0; ok && k < hvec_size(sectors); ++k)
        ok = tri_mesh_tri_to_quad_sound(sectors[k]) == 0;
    for (uint64_t k = 0; ok && k < hvec_size(sectors); ++k)
        tri_mesh_prune_neighbours(sectors[k]);
    if (ok)
        return sectors;
    tri_meshv_free(sectors);
    shvec_free(*built);
    *built = nullptr;
    return nullptr;
}

// The sector's values from the mesh's, -1 for a face not found.
int32_t* sector_values(const int32_t* face_values, const int32_t* map, int32_t numf, uint64_t k)
{
    const uint64_t n = shvec_size(map);
    auto out = static_cast<int32_t*>(shvec_new(n, sizeof(int32_t)));
    if (!out)
        return nullptr;
    for (uint64_t j = 0; j < n; ++j)
    {
        const int32_t f = map[j];
        if (f >= numf)
            print_warning("error in conn_to_tmesh_fmap[%d][%d]\n", int(k), int(j));
        out[j] = f >= 0 && f < numf ? face_values[f] : -1;
    }
    return out;
}

iges_bspline_sfc** partition_triangles_into_crease_sectors(const tri_mesh* tmesh, int32_t use_crease_layers,
                                                           int32_t bigpatch_type, int32_t valence1_behavior,
                                                           quad_progress_fn progress_cb, const int32_t* face_values,
                                                           int32_t** surface_values)
{
    if (!tmesh)
        return nullptr;
    errno = 0;
    uint8_t* built = nullptr;
    tri_mesh** sectors = crease_sectors(tmesh, &built);
    if (!sectors)
        return nullptr;
    const uint64_t nsector = hvec_size(sectors);
    int32_t total = 0;
    for (uint64_t k = 0; k < nsector; ++k)
        total += sectors[k]->numf;
    int32_t** maps = face_values && nsector > 0 ? sector_face_maps(tmesh, sectors) : nullptr;
    cut_positions cut;
    const bool cut_known = cut.build(tmesh);
    const cancel_scope cancel(progress_cb);
    const bool multilevel = do_multilevel_subdivision() != 0;
    surface_output out;
    bool ok = cut_known && errno != ENOMEM && (!face_values || nsector == 0 || maps);
    int32_t done = 0;
    for (uint64_t k = 0; ok && k < nsector; ++k)
    {
        if (log_level.load() != 0)
            print_info("in connected[] loop, k=%d\n", int(k));
        if (progress_cb && cancel.relay()(done, total) != 0)
        {
            ok = false;
            break;
        }
        const int32_t sector_faces = sectors[k]->numf;
        int32_t* values = face_values ? sector_values(face_values, maps[k], tmesh->numf, k) : nullptr;
        ok = !face_values || values;
        const sector_progress progress{cancel.relay(), done, total};
        int32_t* surface_part = nullptr;
        errno = 0;
        iges_bspline_sfc** records =
            !ok ? nullptr
            : multilevel && shvec_size(sectors[k]->creases) == 0
                ? convert_sector_multilevel(sectors[k], bigpatch_type, valence1_behavior, cut, progress,
                                            values, face_values ? &surface_part : nullptr)
                : convert_crease_sector(&sectors[k], use_crease_layers, bigpatch_type, valence1_behavior, cut,
                                        progress, values, face_values ? &surface_part : nullptr,
                                        k < shvec_size(built) && built[k]);
        shvec_free(values);
        if (ok && errno != ENOMEM && !cancel.cancelled())
        {
            // The other sectors still make their surfaces; the gap is named.
            if (!records)
                print_warning("%s(): crease sector %d (%d faces) gave no surfaces\n", caller, int(k),
                              int(sector_faces));
            ok = out.adopt(records, surface_part);
        }
        else
        {
            ok = false;
            shvec_free(surface_part);
            for (uint64_t i = 0; i < shvec_size(records); ++i)
                iges_bspline_sfc_free(records[i]);
            shvec_free(records);
        }
        done += sector_faces;
        // Nothing reads a sector again once it has its surfaces (released
        // after errno is read, so a user allocator's free cannot touch it):
        // its refined mesh, several times the sector's size, lends its memory
        // to the next sector's instead of the heap growing by one refined
        // mesh per sector.
        tri_mesh_destroy(sectors[k], TM_FREE_ALL);
        sectors[k] = nullptr;
    }
    tri_meshv_free(sectors);
    shvec_free(built);
    shvecv_free(maps);
    iges_bspline_sfc** result = nullptr;
    int32_t* values = nullptr;
    if (!ok || out.size() == 0 || !out.release(&result, face_values && surface_values ? &values : nullptr))
        return nullptr;
    if (face_values && surface_values)
        *surface_values = values;
    return result;
}
} // namespace

iges_bspline_sfc** convert_creased_mesh_to_bigpatches(tri_mesh* tmesh, int32_t use_crease_layers,
                                                      int32_t bigpatch_type, int32_t valence1_behavior,
                                                      int32_t (*progress_cb)(int32_t done, int32_t total),
                                                      const int32_t* face_values, int32_t** surface_values)
{
    if (!tmesh || tmesh->numf <= 0)
    {
        print_warning("%s(): tmesh is empty\n", caller);
        return nullptr;
    }
    if (uint32_t(bigpatch_type) > 1)
    {
        print_warning("%s(): bigpatch_type must be 0 or 1\n", caller);
        return nullptr;
    }
    if (uint32_t(valence1_behavior) > 2)
    {
        print_warning("%s(): valence1_behavior must be 0, 1, or 2\n", caller);
        return nullptr;
    }
    if (!tri_mesh_check(tmesh, CHECK_TRIANGLES | CHECK_EDGES, caller))
        return nullptr;
    if (face_values && shvec_size(face_values) < uint64_t(tmesh->numf))
    {
        print_warning("%s(): face_values holds %d values for %d faces\n", caller, int(shvec_size(face_values)),
                      int(tmesh->numf));
        return nullptr;
    }
    // The sectors share the solves round their extraordinary vertices and
    // one reading of the basis file.
    const ex_solve_scope solves;
    const basis_table_scope basis;
    return partition_triangles_into_crease_sectors(tmesh, uint32_t(use_crease_layers) > 1 ? 1 : use_crease_layers,
                                                   bigpatch_type, valence1_behavior, progress_cb, face_values,
                                                   surface_values);
}
