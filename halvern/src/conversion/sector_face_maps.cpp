/*
 * Traces sector faces back to mesh faces by position alone, with a merged copy of the mesh as
 * common ground. A corner becomes the copy's nearest vertex, and three such vertices name a face
 * of the copy. The mesh's own faces take this path first, recording which mesh face each copy face
 * stands for; the sectors' faces then take it and read that table, so the copy's numbering stays
 * internal.
 */
#include "conversion/sector_face_maps.h"

#include "mesh/face_order.h"
#include "mesh/mesh_rebuild.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cerrno>
#include <memory>

namespace
{
struct mesh_deleter
{
    void operator()(tri_mesh* m) const { tri_mesh_destroy(m, TM_FREE_ALL); }
};

// The mesh with its coincident vertices merged and its faces in canonical
// order, so that a corner found by position names the one vertex there.
tri_mesh* search_copy(const tri_mesh* mesh)
{
    tri_mesh* c = tri_mesh_clone(mesh);
    if (!c)
        return nullptr;
    // Vertices kept apart on purpose still share their faces' positions here.
    for (int32_t v = 0; c->vert_flags && v < c->numv; ++v)
        if (c->vert_flags[v] == VERT_KEEP_APART)
            c->vert_flags[v] = 0;
    // Cleared so that the ENOMEM test after a failed rebuild does not pick up a value left by an
    // earlier call.
    errno = 0;
    if (tri_mesh_rebuild_derived(c, 1, MERGE_EXACT, 0, 0.0) >= 0)
        return c;
    tri_mesh_destroy(c, TM_FREE_ALL);
    if (errno == ENOMEM)
        return nullptr;
    // Positions that cannot be merged (not finite): the faces as they are.
    c = tri_mesh_clone(mesh);
    if (c && tri_mesh_sort_faces(c, nullptr) != 0)
    {
        tri_mesh_destroy(c, TM_FREE_ALL);
        return nullptr;
    }
    return c;
}

class face_locator
{
public:
    explicit face_locator(const tri_mesh* c)
        : c_(c), tree_(c->numv > 0 ? bbox_tree_create(static_cast<double(*)[3]>(mem_dup(c->verts, c->numv, sizeof(double[3]))),
                                                       c->numv)
                                    : nullptr)
    {
    }
    face_locator(const face_locator&) = delete;
    face_locator& operator=(const face_locator&) = delete;
    ~face_locator() { bbox_tree_destroy(tree_); }
    bool ready() const { return tree_ != nullptr; }

    // The face of the search copy under the face of m; -1 when none is
    // there, -2 when memory runs out.
    int32_t operator()(const tri_mesh* m, int32_t f) const
    {
        int32_t c[3];
        for (int k = 0; k < 3; ++k)
        {
            const int32_t v = m->faces[f][k];
            if (v < 0 || v >= m->numv)
                return -1;
            const double* p = m->verts[v];
            // The search has no distance limit, so a corner far from the mesh still gets a vertex;
            // only the lookup of the triple can reject it.
            int32_t* hit = bbox_tree_k_nearest(1, tree_, p[0], p[1], p[2]);
            if (!hit)
                return -2;
            c[k] = hit[0];
            shvec_free(hit);
        }
        return tri_mesh_find_face(c_, c[0], c[1], c[2]);
    }

private:
    // Borrowed: the copy must outlive the locator, which declaring it first in sector_face_maps
    // ensures.
    const tri_mesh* c_;
    bbox_tree* tree_;
};
} // namespace

int32_t** sector_face_maps(const tri_mesh* mesh, tri_mesh* const* sectors)
{
    const uint64_t n = hvec_size(sectors);
    auto maps = static_cast<int32_t**>(shvec_new(n, sizeof(int32_t*)));
    if (!maps)
        return nullptr;
    // Nulled first, since a failure below frees the whole list while later entries are still
    // unset.
    std::fill_n(maps, n, nullptr);
    const std::unique_ptr<tri_mesh, mesh_deleter> copy(search_copy(mesh));
    if (!copy)
    {
        shvecv_free(maps);
        return nullptr;
    }
    const face_locator locate(copy.get());
    lib_array<int32_t> back;
    bool ok = (copy->numv == 0 || locate.ready()) && back.resize(size_t(copy->numf), -1);
    for (int32_t i = 0; ok && i < mesh->numf; ++i)
    {
        // A deleted face leaves no entry, so a sector face lying only on it maps to -1.
        if (mesh->face_flags && mesh->face_flags[i] == FACE_DELETED)
            continue;
        // If mesh faces 4 and 9 both land on copy face 2, back[2] ends as 9: the later one wins.
        const int32_t c = locate(mesh, i);
        ok = c != -2;
        if (c >= 0)
            back[size_t(c)] = i;
    }
    for (uint64_t k = 0; ok && k < n; ++k)
    {
        const tri_mesh* s = sectors[k];
        ok = (maps[k] = static_cast<int32_t*>(shvec_new(uint64_t(s->numf), sizeof(int32_t)))) != nullptr;
        for (int32_t j = 0; ok && j < s->numf; ++j)
        {
            const int32_t c = locate(s, j);
            ok = c != -2;
            maps[k][j] = c >= 0 ? back[size_t(c)] : -1;
        }
    }
    if (ok)
        return maps;
    shvecv_free(maps);
    return nullptr;
}
