/*
 * Turns a single-face mesh into a vertex loop, then into a closed curve in the parameter plane,
 * and measures planar distance to such a curve. The loop is read straight from the triangle, quad
 * or n-gon when one holds the whole mesh, and is otherwise chained from the curved edges.
 * Neighbouring loop vertices then yield one side each, and the sides are made counter-clockwise as
 * a set before they are joined. Returned loops and curves belong to the caller.
 */
#include "surfaces/single_face_loop.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_param.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_reverse.h"
#include "curves/cedge_segments.h"
#include "curves/typed_data.h"
#include "mesh/edge_pair_chain.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "numerics/geom.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
struct shvec_deleter
{
    void operator()(void* p) const { shvec_free(p); }
};
struct block_deleter
{
    void operator()(void* p) const { lib_free(p); }
};

int32_t* int_list(std::initializer_list<int32_t> values)
{
    auto out = static_cast<int32_t*>(shvec_new(values.size(), sizeof(int32_t)));
    if (out)
        std::copy(values.begin(), values.end(), out);
    return out;
}

// The loop from the chain of the curved edges, turned along the face that
// the chain's first edge bounds.
int32_t* loop_from_edge_curves(const tri_mesh* mesh)
{
    const auto n = int32_t(hvec_size(mesh->edge_curves));
    if (n < 1 || !mesh->edge_faces || !mesh->face_edges)
        return nullptr;
    std::unique_ptr<int32_t[][2], block_deleter> pairs(
        static_cast<int32_t(*)[2]>(lib_malloc(size_t(n) * sizeof(int32_t[2]))));
    if (!pairs)
        return nullptr;
    for (int32_t i = 0; i < n; ++i)
        pairs[i][0] = mesh->edge_curves[i].lo, pairs[i][1] = mesh->edge_curves[i].hi;
    // The chain lists indices into pairs, not vertices, so the pairs are copied out in that order
    // before being turned.
    std::unique_ptr<int32_t, shvec_deleter> order(chain_edge_pairs(pairs.get(), n));
    if (!order)
        return nullptr;
    const auto m = int32_t(shvec_size(order.get()));
    // out is a plain pointer, unlike the buffers around it, so each failure return below must free
    // it by hand.
    auto out = static_cast<int32_t*>(shvec_new(uint64_t(m), sizeof(int32_t)));
    if (!out)
        return nullptr;
    // Orient the pairs along the chain.
    int32_t(*chain)[2] = static_cast<int32_t(*)[2]>(lib_malloc(size_t(m) * sizeof(int32_t[2])));
    std::unique_ptr<int32_t[][2], block_deleter> chain_owner(chain);
    if (!chain)
    {
        shvec_free(out);
        return nullptr;
    }
    for (int32_t i = 0; i < m; ++i)
        chain[i][0] = pairs[order.get()[i]][0], chain[i][1] = pairs[order.get()[i]][1];
    // The first pair has no predecessor, so the second decides: (5, 2) followed by (5, 7) becomes
    // (2, 5), as 2 is at neither end of the next pair. A chain of one pair keeps its stored
    // direction.
    if (m > 1 && chain[0][1] != chain[1][0] && chain[0][1] != chain[1][1])
        std::swap(chain[0][0], chain[0][1]);
    for (int32_t i = 1; i < m; ++i)
        if (chain[i][0] != chain[i - 1][1])
            std::swap(chain[i][0], chain[i][1]);
    const int32_t e = tri_mesh_find_edge(mesh, chain[0][0], chain[0][1]);
    const int32_t f = e < 0 ? -1 : mesh->edge_faces[e][0];
    if (f < 0)
    {
        shvec_free(out);
        return nullptr;
    }
    int32_t k = 0;
    while (k < 3 && mesh->face_edges[f][k] != e)
        ++k;
    // Side k of a face is taken to start at corner k, so the chain runs with the face when that
    // corner is the chain's first vertex. If the edge is not found, k ends at 3 and the chain
    // counts as running against the face.
    const bool along = k < 3 && mesh->faces[f][k] == chain[0][0];
    // For the chain (1, 2), (2, 3), (3, 1) this gives 1, 2, 3 along the face, or 1, 3, 2 against
    // it.
    for (int32_t i = 0; i < m; ++i)
        out[i] = along ? chain[i][0] : chain[m - 1 - i][1];
    return out;
}

// The loop side from a to b in the parameter plane.
cedge* param_side(const tri_mesh* mesh, int32_t a, int32_t b)
{
    const int32_t r = tri_mesh_find_edge_curve(mesh, a, b);
    if (r >= 0 && mesh->edge_curves[r].curve)
    {
        cedge* c = cedge_copy(mesh->edge_curves[r].curve);
        if (!c)
            return nullptr;
        cedge_to_param_space(c);
        // Stored curves are taken to run from the lower vertex index to the higher, so side 7 to 3
        // is reversed and side 3 to 7 is not.
        if (a > b && cedge_reverse(c) != 0)
        {
            cedge_free(c);
            return nullptr;
        }
        return c;
    }
    const double(*uv)[2] = mesh->sfcdata->vertex_uv;
    if (!uv || hvec_size(uv) <= uint64_t(std::max(a, b)))
        return nullptr;
    const double p0[3] = {uv[a][0], uv[a][1], 0}, p1[3] = {uv[b][0], uv[b][1], 0};
    cedge* c = cedge_line(p0, p1);
    // Without this flag distance_of_point_from_closed_planar_curve refuses the segment.
    if (c)
        c->planar = 1;
    return c;
}
} // namespace

int32_t* get_face_from_single_face_tmesh(const tri_mesh* mesh)
{
    if (!mesh || mesh->numv < 3)
    {
        print_warning("get_face_from_single_face_tmesh(): tmesh must have at least 3 points\n");
        return nullptr;
    }
    if (mesh->numv == 3 && mesh->numf > 0)
        return int_list({mesh->faces[0][0], mesh->faces[0][1], mesh->faces[0][2]});
    if (mesh->numv == 4 && hvec_size(mesh->quads) == 1)
    {
        const int32_t* q = mesh->quads[0];
        return int_list({q[0], q[1], q[2], q[3]});
    }
    if (shvec_size(mesh->ngons) == 1 && shvec_size(mesh->ngons[0]) == uint64_t(mesh->numv))
    {
        const int32_t* g = mesh->ngons[0];
        auto out = static_cast<int32_t*>(shvec_new(uint64_t(mesh->numv), sizeof(int32_t)));
        if (out)
            std::copy(g, g + mesh->numv, out);
        return out;
    }
    return loop_from_edge_curves(mesh);
}

cedge* single_face_param_loop(const tri_mesh* mesh)
{
    if (!mesh || !mesh->sfcdata)
        return nullptr;
    std::unique_ptr<int32_t, shvec_deleter> loop(get_face_from_single_face_tmesh(mesh));
    if (!loop)
        return nullptr;
    const auto n = int32_t(shvec_size(loop.get()));
    // Zeroed so that release, called after a failure half way, finds null rather than garbage in
    // the sides not yet built.
    auto sides = static_cast<cedge**>(lib_calloc(size_t(n), sizeof(cedge*)));
    auto starts = static_cast<double*>(lib_malloc(size_t(n) * 2 * sizeof(double)));
    auto release = [&]()
    {
        for (int32_t i = 0; sides && i < n; ++i)
            cedge_free(sides[i]);
        lib_free(sides);
        lib_free(starts);
    };
    if (!sides || !starts || n < 3)
    {
        release();
        return nullptr;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        // The modulo closes the loop: with four vertices the last side runs from entry 3 to entry
        // 0.
        if (!(sides[i] = param_side(mesh, loop.get()[i], loop.get()[(i + 1) % n])))
        {
            release();
            return nullptr;
        }
        const point3 p = cedge_start_point(sides[i]);
        starts[2 * i] = p.x, starts[2 * i + 1] = p.y;
    }
    // The sign comes from the polygon of side starts alone. Reversing both the sides and their
    // order keeps the ends meeting: A to B, B to C, C to A becomes A to C, C to B, B to A.
    if (polygon2d_orientation(starts, n) < 0)
    {
        for (int32_t i = 0; i < n; ++i)
            if (cedge_reverse(sides[i]) != 0)
            {
                release();
                return nullptr;
            }
        std::reverse(sides, sides + n);
    }
    cedge* joined = cedge_concat(sides, n);
    release();
    return joined;
}

double distance_of_point_from_closed_planar_curve(const cedge* curve, cedge_point_rec* nearest, double x,
                                                  double y)
{
    double best = std::numeric_limits<double>::infinity();
    if (!curve || curve->last + 1 <= 0)
        return best;
    const double P[3] = {x, y, 0};
    for (int32_t i = 0; i <= curve->last; ++i)
    {
        if (!curve[i].planar)
        {
            print_warning("distance_of_point_from_closed_planar_curve(): curve is not planar\n");
            return 0;
        }
        // The query sees a one-segment curve, so the segment index in the record is replaced by i
        // below.
        cedge* one = cedge_seg_clone(&curve[i]);
        if (!one)
            continue;
        cedge_point_rec q{};
        cedge_distance_query_range(&q, one, 1e-12, 1e-9, P);
        cedge_free(one);
        const double d = std::hypot(q.p[0] - x, q.p[1] - y);
        if (d < best)
        {
            best = d;
            if (nearest)
            {
                *nearest = q;
                nearest->seg = i;
            }
        }
    }
    return best;
}
