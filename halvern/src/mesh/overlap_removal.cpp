// The overlap pass of the cleaning: vertices lying over a face they do not
// belong to are merged into a neighbour.
#include "curves/small_solvers.h"
#include "mesh/edge_collapse.h"
#include "mesh/mesh_clean.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree_radius.h"
#include "runtime/cycle_timer.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
struct overlap
{
    int32_t vertex;
    int32_t face;
};

struct sweep_state
{
    tri_mesh* mesh;
    int32_t allow_boundary;
    lib_array<uint8_t> barred;
    lib_array<overlap> found;
};

double dist2(const double* a, const double* b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

// The centre of the circle through the face's corners; false for a
// degenerate face or when memory runs out.
bool circumcentre(const double* a, const double* b, const double* c, double centre[3])
{
    long double m[9], rhs[3];
    long double n[3];
    const long double u[3] = {(long double)b[0] - a[0], (long double)b[1] - a[1], (long double)b[2] - a[2]};
    const long double v[3] = {(long double)c[0] - a[0], (long double)c[1] - a[1], (long double)c[2] - a[2]};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const auto sq = [](const double* p)
    { return (long double)p[0] * p[0] + (long double)p[1] * p[1] + (long double)p[2] * p[2]; };
    for (int k = 0; k < 3; ++k)
    {
        m[k] = u[k];
        m[3 + k] = v[k];
        m[6 + k] = n[k];
    }
    rhs[0] = (sq(b) - sq(a)) / 2;
    rhs[1] = (sq(c) - sq(a)) / 2;
    rhs[2] = n[0] * a[0] + n[1] * a[1] + n[2] * a[2];
    if (solve_nxn_ext(m, rhs, 3) != 0)
        return false;
    for (int k = 0; k < 3; ++k)
        centre[k] = double(rhs[k]);
    return std::isfinite(centre[0]) && std::isfinite(centre[1]) && std::isfinite(centre[2]);
}

// Records the vertices that lie over the face; false when memory runs out.
bool test_face(sweep_state& s, const bbox_tree* tree, const lib_array<int32_t>& vertex_of, int32_t f)
{
    tri_mesh* mesh = s.mesh;
    const int32_t* t = mesh->faces[f];
    const double* a = mesh->verts[t[0]];
    const double* b = mesh->verts[t[1]];
    const double* c = mesh->verts[t[2]];
    double o[3];
    if (!circumcentre(a, b, c, o))
        return true;
    const double r2 = dist2(a, o);
    int32_t* near = bbox_tree_query_radius(tree, o[0], o[1], o[2], 1.0404 * r2);
    if (!near)
        return false;
    double n[3];
    {
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        n[0] = u[1] * v[2] - u[2] * v[1];
        n[1] = u[2] * v[0] - u[0] * v[2];
        n[2] = u[0] * v[1] - u[1] * v[0];
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 0)
            for (double& x : n)
                x /= len;
    }
    const double d = n[0] * a[0] + n[1] * a[1] + n[2] * a[2];
    double longest = 0;
    for (const double s2 : {dist2(a, b), dist2(b, c), dist2(c, a)})
        if (std::isfinite(s2))
            longest = std::max(longest, std::sqrt(s2));
    bool ok = true;
    for (uint64_t i = 0; ok && i < shvec_size(near); ++i)
    {
        const int32_t p = vertex_of[size_t(near[i])];
        if (p == t[0] || p == t[1] || p == t[2] || s.barred[size_t(p)])
            continue;
        if (!s.allow_boundary &&
            is_boundary_vertex(tri_mesh_vertex_bdry_edges(p, mesh->vert_faces[p], mesh->faces)))
            continue;
        const double* q = mesh->verts[p];
        if (std::fabs(n[0] * q[0] + n[1] * q[1] + n[2] * q[2] - d) > 0.1 * longest)
            continue;
        // q - c = alpha (a - c) + beta (b - c) - t n
        const double m[9] = {a[0] - c[0], b[0] - c[0], -n[0],       a[1] - c[1], b[1] - c[1],
                             -n[1],       a[2] - c[2], b[2] - c[2], -n[2]};
        const double rhs[3] = {q[0] - c[0], q[1] - c[1], q[2] - c[2]};
        double x[3];
        solve3x3(m, rhs, x);
        const double alpha = x[0], beta = x[1];
        if (!(alpha + beta <= 1.000001 && alpha >= -1e-6 && beta >= -1e-6))
            continue;
        ok = s.found.push_back({p, f});
        if (std::hypot(alpha - 1.0 / 3, beta - 1.0 / 3) < 0.1)
            for (int k = 0; k < 3; ++k)
                s.barred[size_t(t[k])] = 1;
    }
    shvec_free(near);
    return ok;
}

// One sweep; the number of vertices it removed, or -1 when memory runs out.
int32_t sweep(tri_mesh* mesh, int32_t allow_boundary, int32_t verbose, double* search_time)
{
    const uint64_t start = timer_cycles();
    lib_array<int32_t> vertex_of;
    if (!vertex_of.reserve(size_t(mesh->numv)))
        return -1;
    for (int32_t v = 0; v < mesh->numv; ++v)
        if (mesh->vert_flags[v] == 0)
            vertex_of.push_back(v); // within the reserved room
    if (vertex_of.empty())
        return 0;
    auto points = static_cast<double(*)[3]>(lib_malloc(vertex_of.size() * sizeof(double[3])));
    if (!points)
        return -1;
    for (size_t i = 0; i < vertex_of.size(); ++i)
        std::memcpy(points[i], mesh->verts[vertex_of[i]], sizeof(double[3]));
    bbox_tree* tree = bbox_tree_create(points, int32_t(vertex_of.size())); // takes the points over
    if (!tree)
        return -1;
    if (verbose)
        print_info("%s: time=%f\n", "remove_overlapping_vertices kdtree creation",
                   timer_report_cycles(nullptr, start));

    sweep_state s{mesh, allow_boundary, {}, {}};
    lib_array<uint8_t> overlapping;
    lib_array<uint64_t> collapsed;
    bool ok = s.barred.resize(size_t(mesh->numv), 0) && overlapping.resize(size_t(mesh->numv), 0);
    const uint64_t search_start = timer_cycles();
    for (int32_t f = 0; ok && f < mesh->numf; ++f)
        if (mesh->face_flags[f] == FACE_LIVE)
            ok = test_face(s, tree, vertex_of, f);
    *search_time += timer_report_cycles(nullptr, search_start);
    bbox_tree_destroy(tree);
    if (!ok)
        return -1;
    if (verbose)
        print_info("remove_overlapping_vertices finding vertices to remove: %g\n", *search_time);

    int32_t count_overlapping = 0, first = -1;
    for (const overlap& o : s.found)
        if (!overlapping[size_t(o.vertex)])
        {
            overlapping[size_t(o.vertex)] = 1;
            ++count_overlapping;
        }
    int32_t removed = 0;
    for (int32_t p = 0; p < mesh->numv; ++p)
    {
        if (!overlapping[size_t(p)] || mesh->vert_flags[p] != 0)
            continue;
        int32_t* ring = vertex_one_ring_compact(mesh->faces, mesh->vert_faces[p], p);
        if (!ring)
            return -1;
        int32_t nearest = -1;
        double best = std::numeric_limits<double>::infinity();
        for (uint64_t i = 0; i < shvec_size(ring); ++i)
        {
            const int32_t q = ring[i];
            const uint64_t key = edge_key(p, q);
            if (!collapsed.empty() && overlapping[size_t(q)] &&
                std::find(collapsed.begin(), collapsed.end(), key) != collapsed.end())
                continue;
            const double d2 = dist2(mesh->verts[p], mesh->verts[q]);
            if (d2 < best && edge_collapse_allowed(mesh, key))
            {
                best = d2;
                nearest = q;
            }
        }
        shvec_free(ring);
        if (nearest < 0)
            continue;
        if (!collapsed.push_back(edge_key(p, nearest)) ||
            vertex_list_update(mesh, vertex_pair(nearest, p)) != 0)
            return -1;
        if (removed++ == 0)
            first = p;
    }
    if (verbose)
    {
        if (removed > 0)
            print_info("done with clean after removing vertices, %d removed (%d)\n", removed, first);
        else
            print_info("done with clean after removing vertices, 0 removed (cntov=%d)\n", count_overlapping);
    }
    return removed;
}
} // namespace

int32_t remove_overlapping_vertices(tri_mesh* mesh, int32_t allow_boundary, int32_t verbose)
{
    int32_t total = 0;
    double search_time = 0;
    for (;;)
    {
        const int32_t removed = sweep(mesh, allow_boundary, verbose, &search_time);
        if (removed < 0)
            return -1;
        total += removed;
        if (removed == 0)
            return total;
    }
}
