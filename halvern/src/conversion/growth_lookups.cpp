#include "conversion/growth_lookups.h"

#include "conversion/bigpatch_grid.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <new>

struct growth_lookup_scope::tables
{
    const tri_mesh* mesh;
    const int32_t (*adjacency)[4];
    const int32_t* excluded;
    const int32_t* regularity;
    bool sides_exact;
    bool corners_checked;
    int32_t nquad;
    // Corner -1, then per vertex: vertex_mark bits; empty without memory.
    lib_array<uint8_t> marked;
    const uint8_t* marks() const { return marked.data() + 1; }
    bool has_marks(const tri_mesh* m) const { return marked.size() == size_t(m->numv) + 1; }
    // Stamp tables for the sets of a growth, made when first lent: two,
    // as a growth holds two sets at once.
    struct stamp_table
    {
        lib_array<uint32_t> stamps; // per quad: the last stamp it took, 0 none
        uint32_t last = 0;
        bool in_use = false;
    } stamp_tables[2];
};

namespace
{
thread_local growth_lookup_scope::tables* current = nullptr;
}

growth_lookup_scope::growth_lookup_scope(const tri_mesh* mesh, const int32_t (*adjacency)[4],
                                         const int32_t* excluded, const int32_t* regularity, bool sides_exact,
                                         bool corners_checked)
{
    if (current || !mesh || !adjacency)
        return;
    void* block = lib_malloc(sizeof(tables));
    if (!block)
        return;
    const int32_t nquad = int32_t(hvec_size(mesh->quads));
    own_ = current = new (block)
        tables{mesh, adjacency, excluded, regularity, sides_exact, corners_checked, nquad, {}, {}};
    const uint64_t n = shvec_size(excluded);
    if (!own_->marked.resize_for_overwrite(size_t(mesh->numv) + 1))
        return;
    own_->marked[0] = MARK_MISSING;
    uint8_t* const marks = own_->marked.data() + 1;
    // The count through a local and the regularity asked once: a byte store
    // could change the mesh's fields as far as the compiler knows, and the
    // loop then goes in lanes.
    const int32_t numv = mesh->numv;
    if (regularity)
        for (int32_t v = 0; v < numv; ++v)
            marks[v] = regularity[v] != regular_valence ? MARK_IRREGULAR : 0;
    else
        std::fill_n(marks, numv, uint8_t(0));
    for (uint64_t i = 0; i < n; ++i)
    {
        const int32_t v = excluded[i];
        // A listed index outside the mesh names no corner.
        if (v >= 0 && v < numv)
            marks[v] |= MARK_EXCLUDED;
    }
}

growth_lookup_scope::~growth_lookup_scope()
{
    if (!own_)
        return;
    current = nullptr;
    own_->~tables();
    lib_free(own_);
}

int32_t scoped_quad_across(const tri_mesh* mesh, int32_t q, int32_t s)
{
    if (!current || current->mesh != mesh || q < 0 || q >= current->nquad || s < 0 || s > 3)
        return -2;
    return current->adjacency[q][s];
}

scoped_table scoped_adjacency_table(const tri_mesh* mesh)
{
    if (!current || current->mesh != mesh)
        return {nullptr, false};
    return {current->adjacency, current->sides_exact};
}

scoped_marks scoped_excluded_marks(const tri_mesh* mesh, const int32_t* excluded)
{
    if (!current || current->mesh != mesh || current->excluded != excluded || !current->has_marks(mesh) ||
        mesh->numv <= 0)
        return {nullptr, 0, nullptr, false};
    return {current->marks(), current->nquad, current->regularity, current->corners_checked};
}

int32_t scoped_quad_usable(const tri_mesh* mesh, int32_t q, const int32_t* excluded)
{
    if (!current || current->mesh != mesh || current->excluded != excluded || !current->has_marks(mesh))
        return -1;
    if (q < 0 || q >= current->nquad)
        return 0;
    int32_t usable = 1;
    for (int k = 0; k < 4; ++k)
    {
        const int32_t v = mesh->quads[q][k];
        // A corner outside the mesh is left to the list's search.
        if (v < 0 || v >= mesh->numv)
            return -1;
        if (current->marks()[v] & MARK_EXCLUDED)
            usable = 0;
    }
    return usable;
}

quad_stamps scoped_quad_stamps(const tri_mesh* mesh)
{
    if (!current || current->mesh != mesh || current->nquad <= 0)
        return {};
    for (auto& t : current->stamp_tables)
    {
        if (t.in_use || t.last == UINT32_MAX)
            continue;
        if (t.stamps.empty() && !t.stamps.resize(size_t(current->nquad), 0))
            return {};
        t.in_use = true;
        return {t.stamps.data(), current->nquad, ++t.last, &t.in_use};
    }
    return {};
}
