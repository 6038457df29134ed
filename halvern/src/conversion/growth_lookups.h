// The look-ups of bigpatch growth: the quad across a side, whether a quad
// meets an excluded vertex and whether a quad is in the growing grid, asked
// hundreds of thousands of times per cover.  While a scope lives, the
// growth on its thread over its mesh reads the quad across a side from the
// cover's adjacency table, the excluded vertices from a mark per vertex and
// its grids' quads from a stamp per quad, in place of searching the edge
// table and the excluded list and hashing; the answers are the same.
#pragma once

#include "conversion/quad_hash_set.h"
#include "halvern.h"

#include <cstdint>

class growth_lookup_scope
{
public:
    // adjacency: the mesh's quad_adjacency, side-exact where its maker says
    // so (see quad_adjacency); excluded: the ascending shvec the growth is
    // given (or null); regularity: the growth's values per vertex, marked
    // along with the excluded vertices (or null).  Without memory for the
    // marks the excluded list is searched as before.  corners_checked: the
    // caller found every corner of the mesh's quads in [-1, numv), as the
    // mesh check does; the marks then answer for every corner unasked.
    growth_lookup_scope(const tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* excluded,
                        const int32_t* regularity = nullptr, bool sides_exact = false,
                        bool corners_checked = false);
    ~growth_lookup_scope();
    growth_lookup_scope(const growth_lookup_scope&) = delete;
    growth_lookup_scope& operator=(const growth_lookup_scope&) = delete;
    struct tables;

private:
    tables* own_ = nullptr;
};

// The scope's quad across side s of quad q (-1 for none), or -2 when the
// thread's scope does not hold this mesh.
int32_t scoped_quad_across(const tri_mesh* mesh, int32_t q, int32_t s);
// The scope's adjacency table when the thread's scope holds this mesh, else
// null, for loops that ask across many sides at once, with whether it is
// side-exact (false without a table).
struct scoped_table
{
    const int32_t (*adjacency)[4];
    bool sides_exact;
};
scoped_table scoped_adjacency_table(const tri_mesh* mesh);
// The scope's marks per vertex: excluded, and (when the scope was given a
// regularity) a value other than the regular one.
enum vertex_mark : uint8_t
{
    MARK_EXCLUDED = 1,
    MARK_IRREGULAR = 2,
    MARK_MISSING = 4, // the mark of corner -1, no vertex: its quad is left to the full test
};
// The scope's marks (one per vertex, MARK_* bits) and its quad count, when
// the thread's scope holds this mesh and list and has its marks; else null
// and 0.  regularity: the one the irregular marks were made from, or null.
// corners_checked: the scope was made so; marks[-1] then holds MARK_MISSING.
struct scoped_marks
{
    const uint8_t* marks;
    int32_t nquad;
    const int32_t* regularity;
    bool corners_checked;
};
scoped_marks scoped_excluded_marks(const tri_mesh* mesh, const int32_t* excluded);
// Whether no corner of quad q (within the mesh's quads) is excluded: 1 or
// 0, or -1 when the thread's scope does not hold this mesh and list.
int32_t scoped_quad_usable(const tri_mesh* mesh, int32_t q, const int32_t* excluded);
// A stamp table of the scope lent to one set of the growth, which gives it
// back when it goes (before the scope does); no table (the set hashes) when
// the thread's scope does not hold this mesh, lends all it has or has no
// memory for another.
quad_stamps scoped_quad_stamps(const tri_mesh* mesh);
