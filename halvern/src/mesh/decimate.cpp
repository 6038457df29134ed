/*
 * Every vertex gets a quadric built from the planes of its faces and boundary edges, and every
 * edge a cost computed from the quadrics of its ends; a min-heap then hands the edges out cheapest
 * first. Heap entries are not updated in place: a collapse raises the kept vertex's stamp, which
 * outdates the entries naming it, and fresh ones are pushed for its ring. Set-up order matters,
 * since the quadrics read the boundary records and the costs read both quadrics and stamps.
 * vertex_list_update changes the faces and vertex lists, while positions, colours and quadrics are
 * written here.
 */
#include "mesh/decimate.h"

#include "curves/small_solvers.h"
#include "mesh/edge_collapse.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "mesh/tri_octree.h"
#include "numerics/vec3.h"
#include "runtime/alloc.h"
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
// Edges costing this much or more are left out of the largest error that sets the floor, and
// main_loop stops when the cheapest live entry reaches it.
constexpr double unusable_cost = 1e100;

vec3 at(const tri_mesh* mesh, int32_t v)
{
    return {mesh->verts[v][0], mesh->verts[v][1], mesh->verts[v][2]};
}

// x^T Q x for the homogeneous point (x, 1).
double quadric_error(const double q[16], vec3 p)
{
    // With unit plane normals this is a sum of squared distances: for the single plane x = 0 and
    // the point (3, 0, 0) it gives 9.
    const double w[4] = {p.x, p.y, p.z, 1};
    double qw[4];
    mat4_mul_vec4(qw, q, w);
    return w[0] * qw[0] + w[1] * qw[1] + w[2] * qw[2] + w[3] * qw[3];
}

// Adds p p^T for the plane n . x + d = 0.
void add_plane(double q[16], vec3 n, double d)
{
    // Both triangles of the matrix are filled, because place and mat4_mul_vec4 rely on its
    // symmetry.
    const double p[4] = {n.x, n.y, n.z, d};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            q[4 * i + j] += p[i] * p[j];
}

// Averages the three low bytes separately, rounding down, so no carry passes from one to the next;
// the top byte of the result is zero. 0x0000ff and 0x00ff00 give 0x007f7f.
int32_t blend_colour(int32_t ca, int32_t cb)
{
    int32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((ca >> shift) & 0xff) + ((cb >> shift) & 0xff)) >> 1) << shift;
    return out;
}

// The new position of the collapse and its error: the quadric's optimum when
// it lies in the ball on the edge, else the best point of the edge.
void place(const double q[16], vec3 a, vec3 b, vec3* position, double* error, double* t)
{
    const vec3 mid{0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z)};
    // The error is stationary where the upper 3 x 3 block times x equals minus the last column; m
    // and r hold that system.
    double m[9] = {q[0], q[1], q[2], q[4], q[5], q[6], q[8], q[9], q[10]};
    double r[3] = {-q[3], -q[7], -q[11]};
    scale_rows_pow2(m, r, 3);
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    // A small determinant means the planes do not fix a single point, as in a flat region where
    // all are parallel; the search is then limited to the edge.
    if (std::fabs(det) >= 1e-9)
    {
        double x[3];
        solve3x3(m, r, x);
        const vec3 p{x[0], x[1], x[2]};
        const vec3 off = p - mid;
        const vec3 edge = a - b;
        // The ball is centred on the midpoint with the edge as diameter, so for an edge of length
        // 2 the optimum may lie at most 1 from the midpoint. This keeps a nearly singular system
        // from throwing the vertex far away.
        if (dot(off, off) <= 0.25 * dot(edge, edge))
        {
            *position = p;
            *error = std::max(0.0, quadric_error(q, p));
            *t = 0.5;
            return;
        }
    }
    // Along a + s (b - a) the error is a parabola in s with its minimum at s = (d^T Q a) / (d^T Q
    // d), where d = a - b. For the plane x = 0 with a = (1, 0, 0) and b = (-3, 0, 0), qd is (4, 0,
    // 0, 0) and f is 16, so s = 4 / 16 = 0.25 and the vertex lands at x = 0.
    const vec3 d = a - b;
    const double dh[4] = {d.x, d.y, d.z, 0};
    double qd[4];
    mat4_mul_vec4(qd, q, dh);
    const double f = dh[0] * qd[0] + dh[1] * qd[1] + dh[2] * qd[2];
    double largest = 0;
    const auto consider = [&](double v)
    {
        if (std::isfinite(v))
            largest = std::max(largest, std::fabs(v));
    };
    for (const double v : {a.x, a.y, a.z, b.x, b.y, b.z})
        consider(v);
    for (int i = 0; i < 16; ++i)
        consider(q[i]);
    // The tolerance follows the largest coordinate or matrix entry, so a curvature f that is only
    // rounding noise does not become a divisor.
    const double tol = 1e-13 * largest;
    if (tol > 0 ? std::fabs(f) >= tol : f != 0)
    {
        const double s = (a.x * qd[0] + a.y * qd[1] + a.z * qd[2] + qd[3]) / f;
        if (s > 0 && s < 1)
        {
            *position = {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)};
            *error = std::max(0.0, quadric_error(q, *position));
            *t = s;
            return;
        }
    }
    // Both comparisons are strict, so on a tie the kept end a stays where it is, and the midpoint
    // is taken only when it beats both ends.
    const double ea = quadric_error(q, a), eb = quadric_error(q, b), em = quadric_error(q, mid);
    if (eb < ea)
        *position = b, *error = eb, *t = 1;
    else
        *position = a, *error = ea, *t = 0;
    if (em < *error)
        *position = mid, *error = em, *t = 0.5;
    *error = std::max(0.0, *error);
}

// A candidate collapse with the stamps its two vertices had when the cost was computed; stale
// compares them with the current ones.
struct heap_entry
{
    double cost;
    int32_t keep;
    int32_t remove;
    uint32_t stamp_keep;
    uint32_t stamp_remove;
};

// A binary min-heap on cost that grows as entries arrive.
class edge_heap
{
public:
    lib_array<heap_entry> items;

    void sift_down(size_t i)
    {
        const size_t n = items.size();
        for (;;)
        {
            const size_t l = 2 * i + 1, r = l + 1;
            if (l >= n)
                return;
            const size_t c = r < n && items[r].cost <= items[l].cost ? r : l;
            if (!(items[c].cost < items[i].cost))
                return;
            std::swap(items[c], items[i]);
            i = c;
        }
    }
    void sift_up(size_t i)
    {
        while (i > 0)
        {
            const size_t parent = (i - 1) / 2;
            if (!(items[parent].cost > items[i].cost))
                return;
            std::swap(items[parent], items[i]);
            i = parent;
        }
    }
    void heapify()
    {
        // Starts at the last item that has a child: with 5 items that is index 1, the leaves
        // already being heaps of one.
        for (size_t i = items.size() / 2; i-- > 0;)
            sift_down(i);
    }
    bool push(const heap_entry& e)
    {
        if (!items.push_back(e))
            return false;
        sift_up(items.size() - 1);
        return true;
    }
    heap_entry pop()
    {
        // The heap must not be empty. With a single item the last one is the top itself, and
        // nothing is left to sift.
        const heap_entry top = items[0];
        items[0] = items.back();
        items.truncate(items.size() - 1);
        if (!items.empty())
            sift_down(0);
        return top;
    }
};

// The decimation's state for one call.
struct decimation
{
    tri_mesh* mesh;
    lib_array<double> quadrics;
    // Filled once before the first collapse and not changed by the loop.
    lib_array<vertex_bdry_edges> bdry;
    lib_array<uint32_t> stamps;
    edge_heap heap;
    int32_t check_normals;
    int32_t check_link;
    double shape_cap;
    double floor = 0;

    bool boundary(int32_t v) const { return is_boundary_vertex(bdry[size_t(v)]); }
    // A boundary vertex involved always stays.
    uint64_t ordered_pair(int32_t v, int32_t w) const
    {
        // The first vertex of the pair is kept. For 3 and 8 that is 3, unless 8 is on the
        // boundary, and then 8 is kept even if 3 is on it too.
        const int32_t lo = std::min(v, w), hi = std::max(v, w);
        return boundary(hi) ? vertex_pair(hi, lo) : vertex_pair(lo, hi);
    }
    void evaluate(edge_collapse_eval* e, uint64_t pair) const
    {
        edge_collapse_cost(e, quadrics.data(), pair, mesh, check_normals, check_link, shape_cap, floor);
    }
    // A stamp that has moved on means the vertex has since taken in another, and a nonzero flag
    // means it is no longer in use. Changes to the faces of mere neighbours do not show here,
    // which is why main_loop evaluates again.
    bool stale(const heap_entry& e) const
    {
        return e.stamp_keep != stamps[size_t(e.keep)] || e.stamp_remove != stamps[size_t(e.remove)] ||
               mesh->vert_flags[e.keep] != 0 || mesh->vert_flags[e.remove] != 0;
    }
    heap_entry entry(const edge_collapse_eval& e) const
    {
        return {e.cost, e.keep, e.remove, stamps[size_t(e.keep)], stamps[size_t(e.remove)]};
    }
};

bool compute_quadrics(decimation& d)
{
    tri_mesh* mesh = d.mesh;
    if (!d.quadrics.resize(16 * size_t(mesh->numv), 0.0))
        return false;
    const auto face_normal = [&](int32_t f)
    {
        const int32_t* t = mesh->faces[f];
        return unit(cross(at(mesh, t[1]) - at(mesh, t[0]), at(mesh, t[2]) - at(mesh, t[0])));
    };
    for (int32_t v = 0; v < mesh->numv; ++v)
    {
        double* q = &d.quadrics[16 * size_t(v)];
        const int32_t* list = mesh->vert_faces[v];
        const int32_t k = int32_t(shvec_size(list));
        for (int32_t i = 0; i < k; ++i)
        {
            const vec3 n = face_normal(list[i]);
            add_plane(q, n, -dot(n, at(mesh, mesh->faces[list[i]][0])));
        }
        // The face planes are averaged so that a vertex of many faces does not weigh more than one
        // of few. The boundary planes below are added after the division and keep their full
        // weight.
        if (k > 0)
            for (int i = 0; i < 16; ++i)
                q[i] /= k;
        const vertex_bdry_edges& b = d.bdry[size_t(v)];
        for (int e = 0; e < 2; ++e)
        {
            if (b.neighbour[e] < 0)
                continue;
            // This plane contains the boundary edge and stands upright on its face. The face
            // planes alone would let the vertex slide inwards across a flat face at no cost.
            const vec3 n = unit(cross(face_normal(b.face[e]), at(mesh, b.neighbour[e]) - at(mesh, v)));
            add_plane(q, n, -dot(n, at(mesh, v)));
        }
    }
    return true;
}

bool initial_costs(decimation& d)
{
    tri_mesh* mesh = d.mesh;
    lib_array<edge_collapse_eval> evals;
    // Room for every edge is taken in both arrays here, so the two passes below need not test
    // their pushes.
    if (!evals.reserve(size_t(mesh->nume)) || !d.heap.items.reserve(size_t(mesh->nume)))
        return false;
    double max_error = 0;
    for (int32_t e = 0; e < mesh->nume; ++e)
    {
        edge_collapse_eval ev;
        d.evaluate(&ev, d.ordered_pair(mesh->edges[e][0], mesh->edges[e][1]));
        if (!std::isfinite(ev.cost))
            continue;
        evals.push_back(ev); // within the reserved room
        if (ev.cost < unusable_cost)
            max_error = std::max(max_error, ev.error);
    }
    if (log_level != 0)
        print_info("maxquaderr=%g\n", max_error);
    // The first pass ran with a floor of zero to find the largest error. The floor gives
    // error-free collapses in flat regions a nonzero cost, so that shape and normal still rank
    // them: with a largest error of 2 and a shape of 0.5, an edge that turns no face costs 2e-10 /
    // 0.5 = 4e-10.
    d.floor = 1e-10 * max_error;
    for (edge_collapse_eval& ev : evals)
    {
        ev.cost = std::max(d.floor, ev.error) / (ev.shape * ev.normal);
        d.heap.items.push_back(d.entry(ev)); // within the reserved room
    }
    return true;
}

// Drops entries that can no longer be used and restores the heap order.
void compact(decimation& d)
{
    // Packing the survivors forward breaks the parent and child positions, so the heap is rebuilt
    // afterwards.
    size_t kept = 0;
    for (size_t i = 0; i < d.heap.items.size(); ++i)
        if (!d.stale(d.heap.items[i]))
            d.heap.items[kept++] = d.heap.items[i];
    d.heap.items.truncate(kept);
    d.heap.heapify();
}

// Collapses until the target is reached; false when memory runs out.
bool main_loop(decimation& d, int32_t target, int32_t interior_only, int32_t faces)
{
    tri_mesh* mesh = d.mesh;
    lib_array<int32_t> ring;
    while (faces > target && !d.heap.items.empty())
    {
        const heap_entry top = d.heap.pop();
        if (d.stale(top))
            continue;
        // Stale entries were skipped first, so this is the cheapest live one and the rest cost at
        // least as much.
        if (top.cost >= unusable_cost)
            break;
        if (interior_only && (d.boundary(top.keep) || d.boundary(top.remove)))
            continue;
        edge_collapse_eval ev;
        const uint64_t pair = vertex_pair(top.keep, top.remove);
        d.evaluate(&ev, pair);
        // Collapses nearby may have raised the cost since the entry was made. It then goes back
        // with its new cost, and a cheaper edge gets its turn first.
        if (ev.cost > top.cost)
        {
            if (!d.heap.push(d.entry(ev)))
                return false;
            continue;
        }
        // Fails before it changes the mesh, so stopping here leaves the lists consistent. It must
        // run before the kept vertex's list is read below, which by then also holds the faces
        // taken over.
        if (vertex_list_update(mesh, pair) != 0)
            return false;
        std::memcpy(mesh->verts[top.keep], ev.position, sizeof(double[3]));
        if (mesh->colors && !mesh->face_colors)
            mesh->colors[top.keep] = ev.color;
        // Outdates the entries that name the kept vertex; those of the removed vertex fall to its
        // flag. The new entries below must be made after this, or they would carry the old stamp.
        ++d.stamps[size_t(top.keep)];
        double* qk = &d.quadrics[16 * size_t(top.keep)];
        const double* qr = &d.quadrics[16 * size_t(top.remove)];
        // The same average that edge_collapse_cost used for this collapse, so the vertex carries
        // on with the quadric it was judged by.
        for (int i = 0; i < 16; ++i)
            qk[i] = 0.5 * (qk[i] + qr[i]);
        faces -= d.boundary(top.keep) && d.boundary(top.remove) ? 1 : 2;

        const int32_t* list = mesh->vert_faces[top.keep];
        const int32_t count = int32_t(shvec_size(list));
        ring.clear();
        for (int32_t i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
                if (const int32_t w = mesh->faces[list[i]][k]; w != top.keep && !ring.push_back(w))
                    return false;
        std::sort(ring.begin(), ring.end());
        ring.truncate(size_t(std::unique(ring.begin(), ring.end()) - ring.begin()));
        // A closed triangle mesh has 1.5 edges per face, so the limit is about twice the live
        // edges: at 1000 faces, some 1500 edges against 3000 entries.
        if (ring.size() + d.heap.items.size() >= 3 * size_t(std::max(faces, 0)) && !d.heap.items.empty())
            compact(d);
        for (const int32_t w : ring)
        {
            d.evaluate(&ev, d.ordered_pair(top.keep, w));
            if (std::isfinite(ev.cost) && !d.heap.push(d.entry(ev)))
                return false;
        }
    }
    return true;
}
} // namespace

void mat4_mul_vec4(double out[4], const double m[16], const double w[4])
{
    // out must not overlap w, whose entries are all read again for each i.
    for (int i = 0; i < 4; ++i)
        out[i] = m[i] * w[0] + m[4 + i] * w[1] + m[8 + i] * w[2] + m[12 + i] * w[3];
}

void edge_collapse_cost(edge_collapse_eval* out, const double* quadrics, uint64_t pair, const tri_mesh* mesh,
                        int32_t check_normals, int32_t check_link, double shape_cap, double error_floor)
{
    const int32_t a = pair_low(pair), b = pair_high(pair);
    double q[16];
    for (int i = 0; i < 16; ++i)
        q[i] = 0.5 * (quadrics[16 * size_t(a) + i] + quadrics[16 * size_t(b) + i]);
    const vec3 pa = at(mesh, a), pb = at(mesh, b);
    vec3 position{};
    double error = 0, t = 0;
    place(q, pa, pb, &position, &error, &t);

    int32_t colour = 0;
    if (mesh->colors && !mesh->face_colors)
        colour = t == 0   ? mesh->colors[a]
                 : t == 1 ? mesh->colors[b]
                          : blend_colour(mesh->colors[a], mesh->colors[b]);

    double worst_shape = std::numeric_limits<double>::infinity();
    double worst_turn = 1;
    // A refused pair is not dropped here; both factors fall to their lower bound of 1e-15, which
    // multiplies the error by 1e30 and sorts the pair behind ordinary ones. An error of 1e-6
    // becomes a cost of 1e24.
    if (check_link && !edge_collapse_allowed(mesh, pair))
    {
        worst_shape = 0;
        worst_turn = -1;
    }
    else
        for (const int32_t end : {a, b})
        {
            const int32_t* list = mesh->vert_faces ? mesh->vert_faces[end] : nullptr;
            const int32_t count = int32_t(shvec_size(list));
            for (int32_t i = 0; i < count; ++i)
            {
                const int32_t* f = mesh->faces[list[i]];
                vec3 before[3], after[3];
                for (int k = 0; k < 3; ++k)
                {
                    before[k] = at(mesh, f[k]);
                    after[k] = f[k] == a || f[k] == b ? position : before[k];
                }
                const vec3 n_after = cross(after[1] - after[0], after[2] - after[0]);
                const double area2 = norm(n_after);
                const double longest = std::max({dot(after[1] - after[0], after[1] - after[0]),
                                                 dot(after[2] - after[1], after[2] - after[1]),
                                                 dot(after[0] - after[2], after[0] - after[2])});
                // Twice the area over the squared longest side, which for a right triangle of
                // angle x is sin(2x) / 2, the measure of shape_cap; a 3-4-5 triangle gives 12 / 25
                // = 0.48. The faces on the edge shrink to nothing and give 0, so they are left
                // out.
                const double ratio = area2 > 0 ? area2 / longest : 0;
                if (ratio > 0)
                    worst_shape = std::min(worst_shape, ratio);
                if (check_normals)
                {
                    const vec3 n_before = unit(cross(before[1] - before[0], before[2] - before[0]));
                    worst_turn = std::min(worst_turn, dot(n_before, unit(n_after)));
                }
            }
        }
    // The cap makes all shapes at or above it equally good, and also stands in when no face gave a
    // ratio. The lower bounds keep the divisor away from zero.
    out->shape = std::max(1e-15, std::min(shape_cap, worst_shape));
    out->normal = std::max(1e-15, (worst_turn + 1) / 2);
    out->error = std::max(error_floor, error);
    out->cost = out->error / (out->shape * out->normal);
    out->position[0] = position.x;
    out->position[1] = position.y;
    out->position[2] = position.z;
    out->keep = a;
    out->remove = b;
    out->color = colour;
}

tri_mesh* tri_mesh_decimate(tri_mesh* mesh, int32_t target, int32_t interior_only, int32_t check_normals,
                            int32_t check_link, double angle)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_FINITE, "tri_mesh_decimate"))
        return nullptr;
    const uint64_t t0 = timer_cycles();
    if (!mesh->vert_faces && tri_mesh_build_vertex_faces(mesh) != 0)
        return nullptr;
    decimation d{mesh, {}, {}, {}, {}, check_normals, check_link, std::sin(2 * angle) / 2};
    uint64_t t = timer_cycles();
    if (tri_mesh_do_edges_fast(mesh) != 0)
        return nullptr;
    tri_mesh_free_edge_hash(mesh);
    timer_report_cycles("tri_mesh_do_edges_fast", t);
    if (log_level != 0)
        print_info("nume = %d\n", mesh->nume);

    t = timer_cycles();
    if (!d.bdry.resize(size_t(mesh->numv)))
        return nullptr;
    for (int32_t v = 0; v < mesh->numv; ++v)
        d.bdry[size_t(v)] = tri_mesh_vertex_bdry_edges(v, mesh->vert_faces[v], mesh->faces);
    timer_report_cycles("find_bdry_edges", t);

    t = timer_cycles();
    if (!compute_quadrics(d))
        return nullptr;
    timer_report_cycles("compute Q", t);

    t = timer_cycles();
    if (!d.stamps.resize(size_t(mesh->numv), 0) || !initial_costs(d))
        return nullptr;
    timer_report_cycles("compute initial costs", t);

    t = timer_cycles();
    d.heap.heapify();
    timer_report_cycles("Initialize edge heap", t);

    int32_t faces = 0;
    for (int32_t f = 0; f < mesh->numf; ++f)
        faces += mesh->face_flags[f] != FACE_DELETED;
    t = timer_cycles();
    const bool done = main_loop(d, target, interior_only, faces);
    timer_report_cycles("Main loop", t);
    // The edge list names vertices the collapses removed.
    lib_free(mesh->edges);
    mesh->edges = nullptr;
    mesh->nume = 0;
    timer_report_cycles("total computation time", t0);

    if (!mesh->normals)
        mesh->normals =
            static_cast<double(*)[3]>(lib_malloc(size_t(std::max(mesh->numv, 1)) * sizeof(double[3])));
    if (!mesh->normals)
        return nullptr;
    // The search data is rebuilt even when the loop ran out of memory, hence the order of the two
    // tests.
    if (tri_mesh_prepare_search(mesh, 1, 1) < 0 || !done)
        return nullptr;
    return mesh;
}
