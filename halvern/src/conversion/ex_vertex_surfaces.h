// Surfaces at extraordinary vertices: for bigpatch type 0 the degree-6
// patches around each isolated extraordinary vertex as Bezier records; for
// bigpatch type 1 bigpatches whose corner quads take those patches, joined
// with the bicubic patches of their other quads into one B-spline surface.
#pragma once

#include "conversion/bigpatch_cover.h"

#include <cstdint>

// Records of a conversion with their per-surface values; releases the
// records it still holds.
class surface_output
{
public:
    surface_output() = default;
    surface_output(const surface_output&) = delete;
    surface_output& operator=(const surface_output&) = delete;
    ~surface_output();

    // Takes the record; false (record released) when memory runs out.
    bool add(iges_bspline_sfc* record, int32_t value);
    // Moves the other output's records behind these.
    bool append(surface_output& other);
    // Takes the records of an shvec (with their values, or -1 each when
    // values is null) and releases both shvecs; false when memory runs out
    // (every record taken is then released).
    bool adopt(iges_bspline_sfc** records, int32_t* values);
    size_t size() const { return records_.size(); }
    // The records as an shvec and the values (when wanted) as another;
    // false when memory runs out (the records are then still held).
    bool release(iges_bspline_sfc*** records, int32_t** values);

private:
    lib_array<iges_bspline_sfc*> records_;
    lib_array<int32_t> values_;
};

// What the patch builders read.
struct ex_inputs
{
    tri_mesh* mesh;
    const int32_t* quad_class;
    const int32_t* valence; // per vertex: quad valence
    const int32_t* excluded_vertices;
    const int32_t* excluded_faces;
    const int32_t* face_values;    // or null
    double*** table;               // the basis table
    double*** bezier_table;        // its rows in Bernstein form (type 0), or null
    const int32_t (*adjacency)[4]; // quad_adjacency of the mesh
    bool sides_exact;              // the table is side-exact (quad_set_grid.h)
};

// Type 0: Bezier records of the patches around every extraordinary vertex
// (interior, not excluded, quad valence other than 4) none of whose quads
// holds another one, in ascending vertex order; covered (per quad) gets 1
// for the quads they cover.  False when memory runs out.
bool append_ex_vertex_records(const ex_inputs& in, surface_output& out, lib_array<uint8_t>& covered);

// Type 1: patch sets per vertex, with the fan of quads they follow, each
// computed once when first needed and released after the last bigpatch
// with that vertex at a corner, so that a large mesh holds only the sets of
// the bigpatches still to come.
class ex_patch_cache
{
public:
    ex_patch_cache() = default;
    ex_patch_cache(const ex_patch_cache&) = delete;
    ex_patch_cache& operator=(const ex_patch_cache&) = delete;
    ~ex_patch_cache();
    // For the bigpatches of the mesh, taken in their order.  False when
    // memory runs out.
    bool init(const tri_mesh* mesh, const bigpatch_list& patches);
    // The set of v (one patch per quad of quads_at_vertex) and that fan of
    // quads (held by the cache); null when they cannot be made.
    double*** get(const ex_inputs& in, int32_t v, const int32_t** fan);
    // Bigpatch b is done: the sets no later bigpatch asks for go.
    void done(const tri_mesh* mesh, const bigpatch_list& patches, size_t b);

private:
    lib_array<double***> sets_;
    lib_array<int32_t*> fans_;
    lib_array<uint8_t> tried_;
    lib_array<int32_t> last_use_; // per vertex: the last bigpatch with it at a corner, or -1
};

enum ex_surface_result : int32_t
{
    EX_SURFACE_MADE = 0,
    EX_SURFACE_NONE = 1, // a quad's patch cannot be made: no surface for this bigpatch
    EX_SURFACE_FAILED = -1,
};

// Type 1: the surface of one bigpatch (degree 6 in both directions).
int32_t bigpatch_ex_surface(const ex_inputs& in, const bigpatch& b, ex_patch_cache& cache,
                            iges_bspline_sfc** surface);
