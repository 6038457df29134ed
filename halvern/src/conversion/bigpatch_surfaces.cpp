#include "conversion/bigpatch_surfaces.h"

#include "conversion/bernstein_lanes.h"
#include "conversion/quad_region.h"
#include "conversion/quad_shared_side.h"
#include "conversion/quad_topology.h"
#include "mesh/mesh_edges.h"
#include "numerics/binomial.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

iges_bspline_sfc* bspline_sfc_new(int32_t K1, int32_t K2, int32_t M1, int32_t M2)
{
    auto s = static_cast<iges_bspline_sfc*>(lib_calloc(1, sizeof(iges_bspline_sfc)));
    if (!s)
        return nullptr;
    s->K1 = K1;
    s->K2 = K2;
    s->M1 = M1;
    s->M2 = M2;
    s->PROP3 = 1;
    s->S = static_cast<double*>(lib_malloc(sizeof(double) * size_t(K1 + M1 + 2)));
    s->T = static_cast<double*>(lib_malloc(sizeof(double) * size_t(K2 + M2 + 2)));
    s->ctrl = static_cast<double(*)[4]>(lib_malloc(sizeof(double[4]) * size_t(K1 + 1) * size_t(K2 + 1)));
    if (!s->S || !s->T || !s->ctrl)
    {
        iges_bspline_sfc_free(s);
        return nullptr;
    }
    return s;
}

namespace
{
// grid_quad_orientation, inlined into the loops that ask it of every quad.
[[gnu::always_inline]] inline int32_t orientation_in_grid(const tri_mesh* mesh, const bigpatch& b, int32_t r,
                                                          int32_t c)
{
    const auto quad = [&](int32_t rr, int32_t cc) { return mesh->quads[b.grid[int64_t(rr) * b.cols + cc]]; };
    if (b.rows * b.cols == 1)
        return 0;
    int32_t s = -1;
    if (b.cols > 1)
    {
        s = c + 1 < b.cols ? quad_shared_side(quad(r, c), quad(r, c + 1))
                           : quad_shared_side(quad(r, c), quad(r, c - 1));
        return s < 0 ? -1 : (c + 1 < b.cols ? s + 3 : s + 1) & 3;
    }
    s = r + 1 < b.rows ? quad_shared_side(quad(r, 0), quad(r + 1, 0))
                       : quad_shared_side(quad(r, 0), quad(r - 1, 0));
    return s < 0 ? -1 : (r + 1 < b.rows ? s + 2 : s) & 3;
}
} // namespace

int32_t grid_quad_orientation(const tri_mesh* mesh, const bigpatch& b, int32_t r, int32_t c)
{
    return orientation_in_grid(mesh, b, r, c);
}

namespace
{
constexpr const char* topology_caller = "convert_quadmesh_to_bigpatches";

// The control net of a bigpatch: vertex indices (-1 where reflected) and
// positions, nu columns by nv rows.  The positions of an open grid are the
// record's control points, written in place (stride 4); a closed grid's
// net is repeated into its record from a net of its own (stride 3).
struct control_net
{
    int32_t nu = 0, nv = 0, ou = 0, ov = 0; // counts and offsets of the bigpatch's own lattice
    lib_array<int32_t> index;
    lib_array<double> own;
    double* point = nullptr;
    size_t stride = 3;

    int32_t& at(int32_t i, int32_t j) { return index[size_t(j) * size_t(nu) + size_t(i)]; }
    double* p(int32_t i, int32_t j) { return point + stride * (size_t(j) * size_t(nu) + size_t(i)); }
};

// Three coordinates: written out, as a call to memmove per point costs
// more than the copy.
inline void copy_point(const double* from, double* to)
{
    to[0] = from[0], to[1] = from[1], to[2] = from[2];
}

// The positions of the n net entries (index and points in the same order,
// Stride doubles apart): a vertex's, or the origin where there is none; a
// point of four doubles takes the weight 1.  One run over the net, not a
// position worked out per entry.
template <size_t Stride>
void place_points(const double (*verts)[3], const int32_t* index, size_t n, double* point)
{
#if defined(__SSE2__)
    // A record's control point in two stores: (x, y), then (z, 1).
    if (Stride == 4)
    {
        const __m128d weight = _mm_set_pd(1.0, 0.0);
        for (size_t k = 0; k < n; ++k, point += Stride)
        {
            const int32_t v = index[k];
            __m128d xy = _mm_setzero_pd(), zw = weight;
            if (v >= 0)
            {
                xy = _mm_loadu_pd(verts[v]);
                zw = _mm_loadl_pd(weight, verts[v] + 2);
            }
            _mm_storeu_pd(point, xy);
            _mm_storeu_pd(point + 2, zw);
        }
        return;
    }
#endif
    for (size_t k = 0; k < n; ++k, point += Stride)
    {
        const int32_t v = index[k];
        if (v >= 0)
            copy_point(verts[v], point);
        else
            point[0] = point[1] = point[2] = 0;
        if (Stride == 4)
            point[3] = 1;
    }
}

// Whether a -> b, a side of quad q, is on the mesh's boundary.  A quad
// across it in q's adjacency row (when there is a table) shows the edge has
// a face on either side without looking the edge up.
bool boundary_edge(const tri_mesh* m, const int32_t (*adjacency)[4], int32_t q, int32_t a, int32_t b)
{
    if (adjacency)
    {
        const int32_t* own = m->quads[q];
        for (int k = 0; k < 4; ++k)
            if ((own[k] == a && own[(k + 1) & 3] == b) || (own[k] == b && own[(k + 1) & 3] == a))
            {
                if (adjacency[q][k] >= 0)
                    return false;
                break;
            }
    }
    const int32_t e = quad_side_edge(m, q, a, b);
    return e >= 0 && m->edge_faces[e][1] < 0;
}

// One open side of the bigpatch in control-net terms: the side vertices at
// (i0 + t di, j0 + t dj) for t = 0 .. len, the ring beyond them one step
// (oi, oj) outwards; forward when the bigpatch's quads run the side in
// increasing t.  Its t-th edge lies on the grid's quad g0 + t gstep, whose
// triangles name the edge for the lookups.
struct side_walk
{
    int32_t i0, j0, di, dj, len, oi, oj;
    bool forward;
    int32_t g0, gstep;
};

int32_t side_quad(const bigpatch& b, const side_walk& s, int32_t t)
{
    return b.grid[int64_t(s.g0) + int64_t(t) * s.gstep];
}

enum side_state
{
    SIDE_INSIDE,
    SIDE_ON_BOUNDARY,
    SIDE_BROKEN,
};

side_state classify(const tri_mesh* m, const int32_t (*adjacency)[4], const bigpatch& b, control_net& net,
                    const side_walk& s)
{
    int32_t on = 0;
    for (int32_t t = 0; t < s.len; ++t)
        on += boundary_edge(m, adjacency, side_quad(b, s, t), net.at(s.i0 + t * s.di, s.j0 + t * s.dj),
                            net.at(s.i0 + (t + 1) * s.di, s.j0 + (t + 1) * s.dj));
    return on == 0 ? SIDE_INSIDE : on == s.len ? SIDE_ON_BOUNDARY : SIDE_BROKEN;
}

void reflect_side(const tri_mesh* m, control_net& net, const side_walk& s)
{
    for (int32_t t = 0; t <= s.len; ++t)
    {
        const int32_t i = s.i0 + t * s.di, j = s.j0 + t * s.dj;
        const double* b = m->verts[net.at(i, j)];
        const double* inner = m->verts[net.at(i - s.oi, j - s.oj)];
        double* out = net.p(i + s.oi, j + s.oj);
        for (int k = 0; k < 3; ++k)
            out[k] = 2 * b[k] - inner[k];
    }
}

// The quad across side x -> y of quad q running it y -> x, with *pos the
// corner of x: read off q's adjacency row where it names a quad that runs
// the side so, else (no table, or a row naming another quad) found from the
// edge's triangles.
int32_t quad_across_side(const tri_mesh* m, const int32_t (*adjacency)[4], int32_t q, int32_t x, int32_t y,
                         int32_t* pos)
{
    if (adjacency)
    {
        const int32_t* own = m->quads[q];
        for (int k = 0; k < 4; ++k)
            if (own[k] == y && own[(k + 1) & 3] == x)
            {
                const int32_t r = adjacency[q][k];
                if (r < 0)
                    break;
                const int32_t* v = m->quads[r];
                for (int p = 0; p < 4; ++p)
                    if (v[p] == x && v[(p + 1) & 3] == y)
                    {
                        *pos = p;
                        return r;
                    }
                break;
            }
    }
    return quad_of_directed_edge_beside(m, q, x, y, pos);
}

// The ring vertices beyond an inner side, from the quads across its edges;
// ends: the quads across its first and last edge.
bool ring_beyond(const tri_mesh* m, const int32_t (*adjacency)[4], const bigpatch& bp, control_net& net,
                 const side_walk& s, int32_t ends[2])
{
    for (int32_t t = 0; t < s.len; ++t)
    {
        const int32_t i = s.i0 + t * s.di, j = s.j0 + t * s.dj;
        const int32_t a = net.at(i, j), b = net.at(i + s.di, j + s.dj);
        // The quad beyond runs the edge against the bigpatch's own quad.
        const int32_t x = s.forward ? b : a, y = s.forward ? a : b;
        int32_t pos = 0;
        const int32_t across = quad_across_side(m, adjacency, side_quad(bp, s, t), x, y, &pos);
        if (across < 0)
            return false;
        if (t == 0)
            ends[0] = across;
        ends[1] = across;
        const int32_t* q = m->quads[across];
        const int32_t beyond_y = q[(pos + 2) & 3], beyond_x = q[(pos + 3) & 3];
        net.at(i + s.oi, j + s.oj) = s.forward ? beyond_y : beyond_x;
        net.at(i + s.di + s.oi, j + s.dj + s.oj) = s.forward ? beyond_x : beyond_y;
    }
    return true;
}

// quad_of_directed_edge_beside for the edge x y of quad near: the edge's
// quads are near and the quad across that side, which near's adjacency row
// names when the row's quad also has the side; they are tried in ascending
// order, as the edge's triangles give them.  Otherwise (no table, no such
// row) the edge is found through its triangles.
int32_t quad_running_side(const tri_mesh* m, const int32_t (*adjacency)[4], int32_t near, int32_t x, int32_t y,
                          int32_t* pos)
{
    const int32_t(*quads)[4] = m->quads;
    const int32_t r = quad_across_in_table(quads, adjacency, near, x, y);
    if (r < 0)
        return quad_of_directed_edge_beside(m, near, x, y, pos);
    for (const int32_t q : {std::min(near, r), std::max(near, r)})
        for (int p = 0; p < 4; ++p)
            if (quads[q][p] == x && quads[q][(p + 1) & 3] == y)
            {
                *pos = p;
                return q;
            }
    return -1;
}

// The vertex diagonally across vertex c from the quad that holds a and b
// besides c; -1 when there is none.  Quad near_a has the side c a, near_b
// the side c b (or -1).
int32_t diagonal_vertex(const tri_mesh* m, const int32_t (*adjacency)[4], int32_t c, int32_t a, int32_t b,
                        int32_t near_a, int32_t near_b)
{
    for (int32_t x : {a, b})
        for (int dir = 0; dir < 2; ++dir)
        {
            int32_t pos = 0;
            const int32_t across =
                quad_running_side(m, adjacency, x == a ? near_a : near_b, dir ? x : c, dir ? c : x, &pos);
            if (across < 0)
                continue;
            const int32_t* q = m->quads[across];
            const int32_t other = x == a ? b : a;
            for (int k = 0; k < 4; ++k)
                if (q[k] == c && (q[(k + 1) & 3] == other || q[(k + 3) & 3] == other))
                    return q[(k + 2) & 3];
        }
    return -1;
}

// fill_lattice of an open grid of two or more columns whose sides were
// checked against the adjacency table: the side a cell shares with a
// neighbour is then the one side that leads to it, so each cell's top-left
// corner (as orientation_in_grid gives it) comes from one comparison of its
// adjacency row with the cell right of it (left of it in the last column).
// Neighbours were found to name the same vertices where they meet, so the
// four corners of one cell are also corners of the cells right of, below
// and diagonally below it: every other cell of every other row is read.
bool fill_checked_lattice(const tri_mesh* m, const bigpatch& b, const int32_t (*adjacency)[4],
                          control_net& net)
{
    const int32_t last = b.cols - 1;
    const int32_t(*const quads)[4] = m->quads;
    // The lattice lines above and below row r.
    const auto fill_lines = [&](int32_t r)
    {
        const int32_t* row = b.grid + int64_t(r) * b.cols;
        int32_t* above = &net.at(net.ou, net.ov + r);
        int32_t* below = &net.at(net.ou, net.ov + r + 1);
        for (int32_t c = 0; c < last; c += 2)
        {
            const int32_t s = first_side_leading_to(adjacency[row[c]], row[c + 1]);
            if (s < 0)
                return false;
            const int32_t* q = quads[row[c]];
            above[c] = q[(s + 3) & 3];
            above[c + 1] = q[s];
            below[c + 1] = q[(s + 1) & 3];
            below[c] = q[(s + 2) & 3];
        }
        const int32_t s = first_side_leading_to(adjacency[row[last]], row[last - 1]);
        if (s < 0)
            return false;
        const int32_t* q = quads[row[last]];
        const int32_t k = (s + 1) & 3;
        above[last] = q[k];
        above[last + 1] = q[(k + 1) & 3];
        below[last + 1] = q[(k + 2) & 3];
        below[last] = q[(k + 3) & 3];
        return true;
    };
    for (int32_t r = 0; r + 1 < b.rows; r += 2)
        if (!fill_lines(r))
            return false;
    return fill_lines(b.rows - 1);
}

bool fill_lattice(const tri_mesh* m, const bigpatch& b, control_net& net)
{
    const int32_t lu = b.closure >= CLOSURE_ROWS ? b.cols : b.cols + 1;
    const int32_t lv = b.closure == CLOSURE_BOTH ? b.rows : b.rows + 1;
    const bool open = b.closure == CLOSURE_OPEN;
    for (int32_t r = 0; r < b.rows; ++r)
        for (int32_t c = 0; c < b.cols; ++c)
        {
            const int32_t k = orientation_in_grid(m, b, r, c);
            if (k < 0)
                return false;
            const int32_t* q = m->quads[b.grid[int64_t(r) * b.cols + c]];
            if (open)
            {
                // Quads later in row order overwrite the corners they share
                // with earlier ones, so an open grid's lattice point keeps
                // the corner of the quad whose top-left it is, or on the
                // last column or row that of the quad beside or above it:
                // only those are written.
                const bool last_col = c + 1 == b.cols, last_row = r + 1 == b.rows;
                net.at(net.ou + c, net.ov + r) = q[k];
                if (last_col)
                    net.at(net.ou + c + 1, net.ov + r) = q[(k + 1) & 3];
                if (last_row)
                    net.at(net.ou + c, net.ov + r + 1) = q[(k + 3) & 3];
                if (last_col && last_row)
                    net.at(net.ou + c + 1, net.ov + r + 1) = q[(k + 2) & 3];
                continue;
            }
            // A closed grid's wrapped points take every write.
            const int32_t corner[4][2] = {{c, r}, {c + 1, r}, {c + 1, r + 1}, {c, r + 1}};
            for (int i = 0; i < 4; ++i)
                net.at(net.ou + corner[i][0] % lu, net.ov + corner[i][1] % lv) = q[(k + i) & 3];
        }
    return true;
}
} // namespace

iges_bspline_sfc* bigpatch_bicubic_record(const tri_mesh* mesh, const bigpatch& b, int32_t index,
                                          bool* invalid, const int32_t (*adjacency)[4])
{
    *invalid = false;
    control_net net;
    const bool open_u = b.closure == CLOSURE_OPEN, open_v = b.closure != CLOSURE_BOTH;
    net.nu = open_u ? b.cols + 3 : b.cols;
    net.nv = open_v ? b.rows + 3 : b.rows;
    net.ou = open_u ? 1 : 0;
    net.ov = open_v ? 1 : 0;
    const int32_t K1 = open_u ? net.nu - 1 : net.nu + 2, K2 = open_v ? net.nv - 1 : net.nv + 2;
    // An open grid's record holds its net as it is: the points are made in
    // its control points, without a net of their own to copy from.
    iges_bspline_sfc* record = nullptr;
    if (open_u && open_v)
    {
        if (!(record = bspline_sfc_new(K1, K2, 3, 3)))
            return nullptr;
        net.point = record->ctrl[0];
        net.stride = 4;
    }
    // The points are set once the lattice and its ring are known.  An open
    // grid's lattice fills the net but for its ring, where an entry without
    // a vertex stays -1; a closed grid's net is all lattice or ring.
    const size_t nindex = size_t(net.nu) * size_t(net.nv);
    if (!(record ? net.index.resize_for_overwrite(nindex) : net.index.resize(nindex, -1)) ||
        (!record && !net.own.resize_for_overwrite(3 * net.index.size())))
    {
        iges_bspline_sfc_free(record);
        return nullptr;
    }
    if (record)
    {
        std::fill_n(&net.at(0, 0), net.nu, -1);
        std::fill_n(&net.at(0, net.nv - 1), net.nu, -1);
        for (int32_t j = 1; j + 1 < net.nv; ++j)
            net.at(0, j) = net.at(net.nu - 1, j) = -1;
    }
    else
        net.point = net.own.data();
    // A side that leaves the mesh part-way, or one whose ring cannot be
    // found, drops this bigpatch only.
    const auto fail = [&](int line, bool ring)
    {
        if (ring)
            print_warning_line(topology_caller, line, "topology around bigpatch %d is invalid", index);
        else
            print_warning_line(topology_caller, line, "Invalid boundary topology");
        *invalid = true;
        iges_bspline_sfc_free(record);
        return nullptr;
    };
    const bool lattice = adjacency && b.sides_checked && open_u && b.cols > 1
                             ? fill_checked_lattice(mesh, b, adjacency, net)
                             : fill_lattice(mesh, b, net);
    if (!lattice)
        return fail(110059, true);
    // Sides: first row, last row, first column, last column.
    const int32_t u1 = net.ou + (open_u ? b.cols : b.cols - 1), v1 = net.ov + b.rows;
    const int32_t ulen = open_u ? b.cols : b.cols - 1;
    const side_walk sides[4] = {
        {net.ou, net.ov, 1, 0, ulen, 0, -1, true, 0, 1},
        {net.ou, v1, 1, 0, ulen, 0, 1, false, (b.rows - 1) * b.cols, 1},
        {net.ou, net.ov, 0, 1, b.rows, -1, 0, false, 0, b.cols},
        {u1, net.ov, 0, 1, b.rows, 1, 0, true, b.cols - 1, b.cols},
    };
    const bool open_side[4] = {open_v, open_v, open_u, open_u};
    side_state state[4] = {SIDE_INSIDE, SIDE_INSIDE, SIDE_INSIDE, SIDE_INSIDE};
    static const int scan_lines[4] = {110059, 110073, 110087, 110098};
    for (int s = 0; s < 4; ++s)
        if (open_side[s] && (state[s] = classify(mesh, adjacency, b, net, sides[s])) == SIDE_BROKEN)
            return fail(scan_lines[s], false);
    if ((state[0] == SIDE_ON_BOUNDARY || state[1] == SIDE_ON_BOUNDARY) &&
        (state[2] == SIDE_ON_BOUNDARY || state[3] == SIDE_ON_BOUNDARY))
        return fail(110109, false);
    static const int ring_lines[4] = {110139, 110274, 110340, 110208};
    int32_t ring_ends[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    for (int s = 0; s < 4; ++s)
    {
        if (!open_side[s] || state[s] != SIDE_INSIDE)
            continue;
        const bool ok = ring_beyond(mesh, adjacency, b, net, sides[s], ring_ends[s]);
        if (!ok)
            return fail(ring_lines[s], true);
    }
    // Entries without a vertex start at the origin; control points made in
    // place take their weight with them.
    const size_t npoints = net.index.size();
    if (record)
        place_points<4>(mesh->verts, net.index.data(), npoints, net.point);
    else
        place_points<3>(mesh->verts, net.index.data(), npoints, net.point);
    for (int s = 0; s < 4; ++s)
        if (open_side[s] && state[s] == SIDE_ON_BOUNDARY)
            reflect_side(mesh, net, sides[s]);
    if (open_u && open_v)
    {
        // Ring corners: (i, j) with the steps (di, dj) into the net; the row
        // side and the column side meeting there, and which end of each
        // (0 first, 1 last) the corner is at.
        const int32_t corners[4][8] = {{0, 0, 1, 1, 0, 2, 0, 0},
                                       {net.nu - 1, 0, -1, 1, 0, 3, 1, 0},
                                       {net.nu - 1, net.nv - 1, -1, -1, 1, 3, 1, 1},
                                       {0, net.nv - 1, 1, -1, 1, 2, 0, 1}};
        static const int corner_lines[4] = {110409, 110458, 110507, 110556};
        for (int k = 0; k < 4; ++k)
        {
            const int32_t i = corners[k][0], j = corners[k][1], di = corners[k][2], dj = corners[k][3];
            const side_state row = state[corners[k][4]], col = state[corners[k][5]];
            double* out = net.p(i, j);
            if (row == SIDE_INSIDE && col == SIDE_INSIDE)
            {
                const int32_t d = diagonal_vertex(mesh, adjacency, net.at(i + di, j + dj), net.at(i + di, j),
                                                  net.at(i, j + dj),
                                                  ring_ends[corners[k][4]][corners[k][6]],
                                                  ring_ends[corners[k][5]][corners[k][7]]);
                if (d < 0)
                    return fail(corner_lines[k], true);
                net.at(i, j) = d;
                copy_point(mesh->verts[d], out);
                continue;
            }
            // Continue the ring of the inner side across the boundary.
            const bool along_column = row == SIDE_ON_BOUNDARY;
            const double* p1 = along_column ? net.p(i, j + dj) : net.p(i + di, j);
            const double* p2 = along_column ? net.p(i, j + 2 * dj) : net.p(i + 2 * di, j);
            for (int c = 0; c < 3; ++c)
                out[c] = 2 * p1[c] - p2[c];
        }
    }
    const bool in_place = record != nullptr;
    if (!in_place && !(record = bspline_sfc_new(K1, K2, 3, 3)))
        return nullptr;
    record->PROP1 = record->PROP4 = open_u ? 0 : 1;
    record->PROP2 = record->PROP5 = open_v ? 0 : 1;
    for (int32_t i = 0; i < K1 + 5; ++i)
        record->S[i] = i;
    for (int32_t i = 0; i < K2 + 5; ++i)
        record->T[i] = i;
    for (int32_t j = 0; !in_place && j <= K2; ++j)
        for (int32_t i = 0; i <= K1; ++i)
        {
            double* c = record->ctrl[size_t(i) + size_t(K1 + 1) * size_t(j)];
            copy_point(net.p(i % net.nu, j % net.nv), c);
            c[3] = 1;
        }
    return record;
}

namespace
{
// Degrees up to this one take their power-to-Bernstein factors from a
// table: every record of the extraordinary-vertex patches needs them.
constexpr int32_t tabled_degree = 8;
constexpr int32_t table_side = tabled_degree + 1;
// C(i, p) / C(d, p) for p <= i <= d, at (d side + p) side + i (0 for i < p).
constexpr auto bernstein_factors = []
{
    std::array<double, size_t(table_side) * table_side * table_side> t{};
    for (int d = 0; d <= tabled_degree; ++d)
        for (int p = 0; p <= d; ++p)
            for (int i = p; i <= d; ++i)
                t[size_t((d * table_side + p) * table_side + i)] = binomial(i, p) / binomial(d, p);
    return t;
}();

// The factors C(i, p) / C(d, p) of degree d, row p holding i = 0 .. d (0
// for i < p); from the table or, past it, computed into own.  Null when memory
// runs out.
const double* factor_rows(int32_t d, lib_array<double>& own)
{
    if (d <= tabled_degree)
        return &bernstein_factors[size_t(d * table_side * table_side)];
    if (!own.resize(size_t(d + 1) * size_t(d + 1), 0.0))
        return nullptr;
    for (int32_t p = 0; p <= d; ++p)
        for (int32_t i = p; i <= d; ++i)
            own[size_t(p * (d + 1) + i)] = binomial(i, p) / binomial(d, p);
    return own.data();
}

using two_lanes = double __attribute__((vector_size(16)));

// A Bezier record of degrees (m, n) with its knots and no control points yet.
iges_bspline_sfc* bezier_shell(int32_t m, int32_t n, bool rational)
{
    iges_bspline_sfc* s = bspline_sfc_new(m, n, m, n);
    if (!s)
        return nullptr;
    s->PROP3 = rational ? 0 : 1;
    for (int32_t i = 0; i <= m; ++i)
        s->S[i] = 0, s->S[i + m + 1] = 1;
    for (int32_t i = 0; i <= n; ++i)
        s->T[i] = 0, s->T[i + n + 1] = 1;
    return s;
}
} // namespace

iges_bspline_sfc* bezier_record_of_points(double* const* nets, int32_t m, int32_t n)
{
    iges_bspline_sfc* s = bezier_shell(m, n, false);
    if (!s)
        return nullptr;
    for (int64_t k = 0; k < int64_t(m + 1) * (n + 1); ++k)
    {
        double* out = s->ctrl[k];
        out[0] = nets[0][k], out[1] = nets[1][k], out[2] = nets[2][k], out[3] = 1;
    }
    return s;
}

iges_bspline_sfc* bezier_record(double* const* patch)
{
    const uint64_t ncoord = hvec_size(patch);
    if (ncoord < 3 || !patch[0])
        return nullptr;
    const int32_t m = int32_t(hvec_header_of(patch[0])->extra1),
                  n = int32_t(hvec_header_of(patch[0])->extra2);
    iges_bspline_sfc* s = bezier_shell(m, n, ncoord != 3);
    if (!s)
        return nullptr;
    // Power form to Bernstein form, one direction at a time: the control
    // value (i, j) is the sum of C(i, p) / C(m, p) C(j, q) / C(n, q) a(p, q)
    // over p <= i, q <= j (in ascending p, then q), with a(p, q) the
    // coefficient of u^p v^q (entry q (m + 1) + m - p).
    const size_t mu = size_t(m) + 1, nv = size_t(n) + 1;
    lib_array<double> own_u, own_v, heap;
    const double* ratio_u = factor_rows(m, own_u);
    const double* ratio_v = factor_rows(n, own_v);
    // The coefficients, then the sums along u, of every coordinate side by
    // side: four lanes per entry (x, y, z and the weight or 0), each lane
    // summed as the scalar sum of its coordinate would be.
    double local[2 * table_side * table_side * 4];
    const size_t entries = mu * nv * 4;
    double* coef = 2 * entries <= std::size(local) ? local : nullptr;
    if (!coef && heap.resize(2 * entries))
        coef = heap.data();
    if (!ratio_u || !ratio_v || !coef)
    {
        iges_bspline_sfc_free(s);
        return nullptr;
    }
    const size_t row_u = m <= tabled_degree ? size_t(table_side) : mu,
                 row_v = n <= tabled_degree ? size_t(table_side) : nv;
    const double* weight = ncoord > 3 ? patch[3] : nullptr;
    for (size_t q = 0; q < nv; ++q)
        for (size_t p = 0; p < mu; ++p)
        {
            const size_t at = q * mu + size_t(m) - p;
            double* entry = coef + (q * mu + p) * 4;
            entry[0] = patch[0][at], entry[1] = patch[1][at], entry[2] = patch[2][at];
            entry[3] = weight ? weight[at] : 0.0;
        }
    const bernstein_lane_args args{coef, ratio_u, row_u, ratio_v, row_v, mu, nv, coef + entries, s->ctrl};
    static const bool four = bernstein_of_four_built && __builtin_cpu_supports("avx");
    if (four)
        bernstein_of_four(args);
    else
        bernstein_lanes<two_lanes>(args);
    for (int64_t k = 0; k < int64_t(m + 1) * (n + 1); ++k)
    {
        double* out = s->ctrl[k];
        if (ncoord == 3)
            out[3] = 1;
        else
            for (int c = 0; c < 3; ++c)
                out[c] /= out[3];
    }
    return s;
}

int32_t bigpatch_value(const tri_mesh* mesh, const bigpatch& b, int32_t index, const int32_t* face_values)
{
    for (int32_t i = 0; i < b.rows * b.cols; ++i)
    {
        const int32_t f = mesh->quad_tris[b.grid[i]][0];
        if (f >= 0 && face_values[f] >= 0)
            return face_values[f];
    }
    print_warning("convert_quad_mesh_to_curved_surface(): couldn't find material index for patch %d\n",
                  index);
    return -1;
}
