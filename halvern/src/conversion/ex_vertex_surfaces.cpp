#include "conversion/ex_vertex_surfaces.h"

#include "conversion/basis_file.h"
#include "conversion/bigpatch_surfaces.h"
#include "conversion/bspline_knot_join.h"
#include "conversion/coefficient_nets.h"
#include "conversion/ex_patches.h"
#include "conversion/marked_indices.h"
#include "conversion/patch_grid_bspline.h"
#include "conversion/quad_bicubic_patch.h"
#include "conversion/quad_region.h"
#include "conversion/quad_topology.h"
#include "numerics/bipoly.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/coeff_patch.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

surface_output::~surface_output()
{
    for (iges_bspline_sfc* s : records_)
        iges_bspline_sfc_free(s);
}

bool surface_output::add(iges_bspline_sfc* record, int32_t value)
{
    if (!records_.push_back(record))
    {
        iges_bspline_sfc_free(record);
        return false;
    }
    if (!values_.push_back(value))
    {
        records_.truncate(records_.size() - 1);
        iges_bspline_sfc_free(record);
        return false;
    }
    return true;
}

bool surface_output::append(surface_output& other)
{
    if (!records_.reserve(records_.size() + other.size()) || !values_.reserve(values_.size() + other.size()))
        return false;
    for (size_t i = 0; i < other.size(); ++i)
    {
        records_.push_back(other.records_[i]);
        values_.push_back(other.values_[i]);
    }
    other.records_.clear();
    other.values_.clear();
    return true;
}

bool surface_output::adopt(iges_bspline_sfc** records, int32_t* values)
{
    const uint64_t n = shvec_size(records);
    bool ok = true;
    for (uint64_t i = 0; i < n; ++i)
    {
        const int32_t value = values && i < shvec_size(values) ? values[i] : -1;
        if (ok)
            ok = add(records[i], value);
        else
            iges_bspline_sfc_free(records[i]);
    }
    shvec_free(records);
    shvec_free(values);
    return ok;
}

bool surface_output::release(iges_bspline_sfc*** records, int32_t** values)
{
    auto r = static_cast<iges_bspline_sfc**>(shvec_new(records_.size(), sizeof(iges_bspline_sfc*)));
    auto v = values ? static_cast<int32_t*>(shvec_new(values_.size(), sizeof(int32_t))) : nullptr;
    if (!r || (values && !v))
    {
        shvec_free(r);
        shvec_free(v);
        return false;
    }
    std::copy(records_.begin(), records_.end(), r);
    if (v)
        std::copy(values_.begin(), values_.end(), v);
    records_.clear();
    values_.clear();
    *records = r;
    if (values)
        *values = v;
    return true;
}

namespace
{
int32_t quad_value(const ex_inputs& in, int32_t q)
{
    const int32_t f = in.mesh->quad_tris[q][0];
    return in.face_values && f >= 0 ? std::max(in.face_values[f], -1) : -1;
}

// A copy of the patch re-parametrised by the map of the unit square that
// takes its corners (0,0), (1,0), (1,1), (0,1) to the patch's corners
// sigma[0..3] (not the identity): its nets keep their degrees, swapped
// where the map swaps u and v.  Null when memory runs out.
double** turned_patch(double* const* patch, const int sigma[4])
{
    static const double corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const double* c0 = corner[sigma[0]];
    const double* c1 = corner[sigma[1]];
    const double* c3 = corner[sigma[3]];
    auto out = static_cast<double**>(hvec_new(3, sizeof(double*)));
    if (!out)
        return nullptr;
    for (int c = 0; c < 3; ++c)
        out[c] = nullptr;
    for (int c = 0; c < 3; ++c)
        if (!(out[c] = bipoly_square_substitute(patch[c], c0[0], c1[0] - c0[0], c3[0] - c0[0], c0[1],
                                                c1[1] - c0[1], c3[1] - c0[1])))
        {
            patch_free(out);
            return nullptr;
        }
    return out;
}

// The patch at the corners (0,0), (1,0), (1,1), (0,1) as coeff_patch_eval
// gives it: there its powers are 0 and 1, and its sums, begun at +0, are
// the same without the products by 0 as long as every coefficient is
// finite.  Where a sum is not, the corners are evaluated in full.
void corner_points(double* const* patch, double at[4][3])
{
    bool summed = hvec_size(patch) >= 3;
    for (int c = 0; summed && c < 3; ++c)
    {
        const double* f = patch[c];
        const int nu = f ? bipoly_degree_u(f) : -1, nv = f ? bipoly_degree_v(f) : -1;
        summed = patch[0] && nu == bipoly_degree_u(patch[0]) && nv == bipoly_degree_v(patch[0]) && nu >= 0 &&
                 nv >= 0 && nu <= coeff_patch_max_degree && nv <= coeff_patch_max_degree;
        if (!summed)
            break;
        // Per corner: the rows at u = 0 (their u^0 entry) or u = 1 (their
        // sums), then row 0 for v = 0 or every row for v = 1.
        double v0[2] = {0.0, 0.0}, v1[2] = {0.0, 0.0};
        for (int r = 0; r <= nv; ++r)
        {
            const double* row = f + r * (nu + 1);
            double at_u[2] = {0.0 + row[nu], 0.0};
            for (int k = 0; k <= nu; ++k)
                at_u[1] += row[k];
            for (int i = 0; i < 2; ++i)
            {
                if (r == 0)
                    v0[i] += at_u[i];
                v1[i] += at_u[i];
            }
        }
        at[0][c] = v0[0];
        at[1][c] = v0[1];
        at[2][c] = v1[1];
        at[3][c] = v1[0];
        summed = std::isfinite(v1[1]);
    }
    static const double corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (!summed)
        for (int i = 0; i < 4; ++i)
            coeff_patch_eval(at[i], patch, nullptr, nullptr, corner[i][0], corner[i][1]);
}

// The map of the unit square that puts the patch's corners nearest to the
// four points (in the order (0,0), (1,0), (1,1), (0,1)): one of the four
// quarter turns, or of their mirror images when the patch runs the other
// way round; the identity where no distance can be compared.
void nearest_corner_map(double* const* patch, const double target[4][3], int sigma[4])
{
    double at[4][3];
    corner_points(patch, at);
    for (int i = 0; i < 4; ++i)
        sigma[i] = i;
    // The distance from each corner of the patch to each point, once.
    double gap[4][4];
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < 4; ++i)
            gap[a][i] = std::hypot(at[a][0] - target[i][0], at[a][1] - target[i][1], at[a][2] - target[i][2]);
    double best = INFINITY;
    for (int mirror = 0; mirror < 2; ++mirror)
        for (int t = 0; t < 4; ++t)
        {
            double sum = 0;
            int s[4];
            for (int i = 0; i < 4; ++i)
            {
                s[i] = mirror ? (t - i + 4) % 4 : (t + i) % 4;
                sum += gap[s[i]][i];
            }
            if (sum < best)
            {
                best = sum;
                std::copy(s, s + 4, sigma);
            }
        }
}
// The diagonal of the control points' bounding box.
double net_extent(const iges_bspline_sfc* s)
{
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int64_t i = 0; i < int64_t(s->K1 + 1) * (s->K2 + 1); ++i)
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(lo[k], s->ctrl[i][k]);
            hi[k] = std::max(hi[k], s->ctrl[i][k]);
        }
    return std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
}
// The records of the patches around extraordinary vertex v (marked, with
// the others, in extraordinary); false on failure.
bool ex_vertex_records(const ex_inputs& in, int32_t v, const uint8_t* extraordinary, surface_output& out,
                       lib_array<uint8_t>& covered)
{
    tri_mesh* m = in.mesh;
    errno = 0;
    // The vertices marked extraordinary lie off the boundary.
    int32_t* quads = quads_at_interior_vertex(m, v);
    if (!quads)
        return errno != ENOMEM;
    bool alone = true;
    for (uint64_t i = 0; i < shvec_size(quads) && alone; ++i)
        for (int k = 0; k < 4; ++k)
            alone = alone && (m->quads[quads[i]][k] == v || !extraordinary[size_t(m->quads[quads[i]][k])]);
    // Patches from the table come with their control points at once:
    // their nets hold the Bernstein rows' sums, and each goes into its
    // record as it is made.
    int32_t q = 0;
    const int32_t way = alone ? ex_patch_way(m, v, in.excluded_vertices, &q, quads) : EX_PATCHES_NONE;
    const bool points = way == EX_PATCHES_TABLE && in.bezier_table;
    ex_table_fan fan;
    const bool fan_made = points && fan.init(m, v, q, bi6_basis_rows(in.bezier_table, q), quads,
                                             in.sides_exact ? in.adjacency : nullptr);
    double*** set = !points && way != EX_PATCHES_NONE
                        ? create_ex_patches(m, v, in.excluded_vertices, in.excluded_faces, in.table)
                        : nullptr;
    if (alone && !set && !fan_made)
    {
        if (errno == ENOMEM)
        {
            shvec_free(quads);
            return false;
        }
        print_warning("couldn't compute extraordinary patches around vertex %d\n", v);
    }
    bool ok = true;
    const auto add = [&](iges_bspline_sfc* record, uint64_t t)
    {
        ok = record && out.add(record, quad_value(in, quads[t]));
        if (ok)
            covered[size_t(quads[t])] = 1;
    };
    double nets[3][49];
    double* const patch[3] = {nets[0], nets[1], nets[2]};
    for (int32_t t = 0; fan_made && t < q && ok; ++t)
    {
        fan.nets(t, patch);
        add(bezier_record_of_points(patch, 6, 6), uint64_t(t));
    }
    for (uint64_t t = 0; set && t < hvec_size(set) && ok; ++t)
        if (set[t])
            add(bezier_record(set[t]), t);
    patch_set_free(set);
    shvec_free(quads);
    return ok;
}

} // namespace

bool append_ex_vertex_records(const ex_inputs& in, surface_output& out, lib_array<uint8_t>& covered)
{
    tri_mesh* m = in.mesh;
    lib_array<uint8_t> extraordinary;
    if (!extraordinary.resize_for_overwrite(size_t(m->numv)))
        return false;
    // Most vertices have four quads: one pass in lanes marks the others,
    // the rest of the test is asked of those only, eight marks read at once
    // to find them.  The tables through locals: a byte store could change
    // the mesh's and the inputs' fields as far as the compiler knows, and
    // have them read again.
    const int32_t* const valence = in.valence;
    const int32_t* const quad_class = in.quad_class;
    int32_t* const* const vert_verts = m->vert_verts;
    uint8_t* const marks = extraordinary.data();
    const int32_t numv = m->numv;
    for (int32_t v = 0; v < numv; ++v)
        marks[v] = valence[v] != 4;
    for_each_marked(marks, numv,
                    [&](int32_t v)
                    {
                        marks[v] = quad_class[v] >= 0 && shvec_size_inline(vert_verts[v]) > 0 &&
                                   !vertex_on_boundary(m, v);
                        return true;
                    });
    bool ok = true;
    for_each_marked(marks, numv,
                    [&](int32_t v) { return ok = ex_vertex_records(in, v, marks, out, covered); });
    return ok;
}

ex_patch_cache::~ex_patch_cache()
{
    for (double*** set : sets_)
        patch_set_free(set);
    for (int32_t* fan : fans_)
        shvec_free(fan);
}

bool ex_patch_cache::init(const tri_mesh* mesh, const bigpatch_list& patches)
{
    const size_t numv = size_t(mesh->numv);
    if (!sets_.resize(numv, nullptr) || !fans_.resize(numv, nullptr) || !tried_.resize(numv, 0) ||
        !last_use_.resize(numv, -1))
        return false;
    int32_t corners[4];
    for (size_t b = 0; b < patches.size(); ++b)
        if (!patches[b].invalid &&
            get_corner_vi(mesh, patches[b].grid, patches[b].rows, patches[b].cols, corners) == 0)
            for (const int32_t v : corners)
                last_use_[size_t(v)] = int32_t(b);
    return true;
}

void ex_patch_cache::done(const tri_mesh* mesh, const bigpatch_list& patches, size_t b)
{
    int32_t corners[4];
    if (patches[b].invalid ||
        get_corner_vi(mesh, patches[b].grid, patches[b].rows, patches[b].cols, corners) != 0)
        return;
    for (const int32_t v : corners)
        if (last_use_[size_t(v)] == int32_t(b))
        {
            patch_set_free(sets_[size_t(v)]);
            sets_[size_t(v)] = nullptr;
            shvec_free(fans_[size_t(v)]);
            fans_[size_t(v)] = nullptr;
        }
}

double*** ex_patch_cache::get(const ex_inputs& in, int32_t v, const int32_t** fan)
{
    if (!tried_[size_t(v)])
    {
        tried_[size_t(v)] = 1;
        double*** set = create_ex_patches(in.mesh, v, in.excluded_vertices, in.excluded_faces, in.table);
        int32_t* quads = set ? quads_at_vertex(in.mesh, v) : nullptr;
        if (!quads)
        {
            patch_set_free(set);
            set = nullptr;
        }
        sets_[size_t(v)] = set;
        fans_[size_t(v)] = quads;
    }
    *fan = fans_[size_t(v)];
    return sets_[size_t(v)];
}

int32_t bigpatch_ex_surface(const ex_inputs& in, const bigpatch& b, ex_patch_cache& cache,
                            iges_bspline_sfc** surface)
{
    *surface = nullptr;
    tri_mesh* m = in.mesh;
    const int32_t n = b.rows * b.cols;
    // A corner quad whose patch needs no turn takes it from the cache; every
    // other slot holds a patch of its own.
    auto slots = static_cast<double***>(lib_calloc(size_t(n), sizeof(double**)));
    auto own = static_cast<uint8_t*>(lib_calloc(size_t(n), 1));
    if (!slots || !own)
    {
        lib_free(slots);
        lib_free(own);
        return EX_SURFACE_FAILED;
    }
    int32_t result = EX_SURFACE_MADE;
    const int32_t corner_slot[4] = {0, b.cols - 1, n - 1, (b.rows - 1) * b.cols};
    int32_t corners[4];
    if (get_corner_vi(m, b.grid, b.rows, b.cols, corners) != 0)
        result = EX_SURFACE_NONE;
    for (int k = 0; k < 4 && result == EX_SURFACE_MADE; ++k)
    {
        const int32_t v = corners[k], slot = corner_slot[k];
        if (slots[slot] || in.valence[v] == 4)
            continue;
        errno = 0;
        const int32_t* quads = nullptr;
        double*** set = cache.get(in, v, &quads);
        if (!set)
        {
            if (errno != ENOMEM)
                print_warning(
                    "convert_quadmesh_to_curved_surface(): error creating ex patches at vertex %d\n", v);
            result = EX_SURFACE_FAILED;
            break;
        }
        const int32_t q = b.grid[slot];
        const uint64_t t = uint64_t(std::find(quads, quads + shvec_size(quads), q) - quads);
        if (t >= hvec_size(set) || !set[t])
        {
            result = EX_SURFACE_NONE;
            break;
        }
        // The grid-oriented corners of the quad, top-left first.
        const int32_t o = grid_quad_orientation(m, b, slot / b.cols, slot % b.cols);
        double target[4][3];
        for (int i = 0; i < 4; ++i)
            std::copy(m->verts[m->quads[q][(o + i) & 3]], m->verts[m->quads[q][(o + i) & 3]] + 3, target[i]);
        int sigma[4];
        nearest_corner_map(set[t], target, sigma);
        if (sigma[0] == 0 && sigma[1] == 1 && sigma[3] == 3)
            slots[slot] = set[t];
        else if ((slots[slot] = turned_patch(set[t], sigma)))
            own[slot] = 1;
        else
            result = EX_SURFACE_FAILED;
    }
    for (int32_t i = 0; i < n && result == EX_SURFACE_MADE; ++i)
    {
        if (slots[i])
            continue;
        const int32_t o = grid_quad_orientation(m, b, i / b.cols, i % b.cols);
        errno = 0;
        slots[i] = o < 0 ? nullptr : quad_bicubic_patch(m, b.grid[i], o, 0, in.adjacency);
        own[i] = 1;
        if (!slots[i])
            result = errno == ENOMEM ? EX_SURFACE_FAILED : EX_SURFACE_NONE;
    }
    if (result == EX_SURFACE_MADE && !(*surface = patch_grid_to_bspline_sfc(slots, b.rows, b.cols)))
        result = EX_SURFACE_FAILED;
    // Neighbouring patches share their borders: their Bezier pieces become
    // one C0 spline.
    if (result == EX_SURFACE_MADE && bspline_sfc_join_c0_knots(*surface, 1e-9 * net_extent(*surface)) != 0)
    {
        iges_bspline_sfc_free(*surface);
        *surface = nullptr;
        result = EX_SURFACE_FAILED;
    }
    for (int32_t i = 0; i < n; ++i)
        if (own[i])
            patch_free(slots[i]);
    lib_free(slots);
    lib_free(own);
    return result;
}
