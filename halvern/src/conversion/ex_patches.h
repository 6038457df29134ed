// Patches of bi-degree at most 6 on the quads around a vertex where other
// than four quads meet.
#pragma once

#include "halvern.h"
#include "runtime/lib_array.h"

#include <cstdint>

// The patch set of vertex v (one patch record per quad around it): for an
// interior vertex of valence 3 or 5 to 8, the basis table's linear maps of
// its 2-ring (7 x 7 nets, entry t for the t-th quad of quads_at_vertex);
// for 9 or more neighbours, a boundary vertex, or a vertex next to one of
// the ascending excluded_vertices (restricted to a neighbourhood without
// them and without excluded_faces), the constraint system; always in the
// order of quads_at_vertex, a quad the restricted neighbourhood left out
// with a null entry.  Null, with a
// message where the cause is not memory, when the 2-ring is incomplete, the
// table has no entry for the valence, a step fails or memory runs out.
double*** create_ex_patches(tri_mesh* mesh, int32_t v, const int32_t* excluded_vertices,
                            const int32_t* excluded_faces, double*** table);

// How create_ex_patches makes the patches of v (and q receives the
// vertex's number of neighbours for the constraint system, its quad
// valence for a boundary or the table): NONE (with a message where v does
// not fit the mesh) when it makes none.
enum ex_patch_source : int32_t
{
    EX_PATCHES_NONE,
    EX_PATCHES_RESTRICTED,  // next to an excluded vertex
    EX_PATCHES_CONSTRAINTS, // 9 or more neighbours
    EX_PATCHES_REFLECTED,   // on a boundary
    EX_PATCHES_TABLE,       // from the basis table
};
// interior_fan: v's quads as quads_at_interior_vertex lists them, where the
// caller found v off the boundary (or null): its quads are then not counted
// and its edges not asked again.
int32_t ex_patch_way(tri_mesh* mesh, int32_t v, const int32_t* excluded_vertices, int32_t* q,
                     const int32_t* interior_fan = nullptr);

// The patches of a vertex that takes them from the basis table, with the
// 6q + 1 rows of 49 weights given (the table's, or the same rows in
// another form, which the nets' entries then take); null, with a message
// where rows is null or the 2-ring is incomplete, or when memory runs out.
double*** ex_table_patches(const tri_mesh* mesh, int32_t v, int32_t q, double* const* rows);

// The same patches made one at a time into the caller's nets, for a caller
// that turns each into a record at once: a scanned mesh has hundreds of
// thousands of them, and a patch set of their own would cost each four
// blocks more.
class ex_table_fan
{
public:
    ex_table_fan() = default;
    ex_table_fan(const ex_table_fan&) = delete;
    ex_table_fan& operator=(const ex_table_fan&) = delete;
    ~ex_table_fan();
    // As ex_table_patches, with v's quads as quads_at_vertex lists them
    // (or null) and the mesh's quad_adjacency where it is side-exact (or
    // null).  False where ex_table_patches gives null.
    bool init(const tri_mesh* mesh, int32_t v, int32_t q, double* const* rows, const int32_t* fan,
              const int32_t (*exact_adjacency)[4]);
    // Patch t (t < q): its three nets of 49 coefficients.
    void nets(int32_t t, double* const patch[3]);

private:
    const tri_mesh* mesh_ = nullptr;
    int32_t* ring_ = nullptr;
    int32_t q_ = 0;
    double* const* rows_ = nullptr;
    lib_array<const double*> weights_;
};

// The 6q + 1 ring points of an interior vertex of valence q, as an shvec of
// vertex indices: v, then per sector t (the t-th quad of quads_at_vertex)
// its grid points (1,0), (2,0), (1,1), (2,1), (1,2), (2,2).  Null when the
// quads at v cannot be listed, a side has no quad beyond it, or memory runs
// out.
int32_t* vertex_ring_points(const tri_mesh* mesh, int32_t v);
