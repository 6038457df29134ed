/*
 * Extends the quad mesh past its boundary at a vertex v by point reflection and returns the
 * surroundings of v as a small new mesh. For each quad around v, walk_sector steps across shared
 * sides to collect a 3 x 3 grid of vertices. The grids are merged into an outer row A, a middle
 * row B and the boundary row C; A and B are then mirrored beyond C. build_strip joins the five
 * rows with four strips of quads, so the index layout of the rows and the strip lengths must
 * agree. The rows join up only if the quads at v come in order from one boundary side to the
 * other.
 */
#include "conversion/boundary_reflection.h"

#include "conversion/quad_topology.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>

namespace
{
// The 3 x 3 grid points of one sector, by (i, j).
struct sector_points
{
    // Sector quad qs holds i, j <= 1 with v at (0,0); i grows along the side leaving v in the
    // quad's winding, j along the side returning to it.
    int32_t p[3][3];
};

// Corner of quad q at the position after the corner equal to from, steps on.
int32_t corner_after(const int32_t q[4], int32_t from, int steps)
{
    for (int k = 0; k < 4; ++k)
        if (q[k] == from)
            return q[(k + steps) % 4];
    return -1;
}

// Fills the sector of quad qs: (1,0), (1,1), (0,1) from qs, (2,0), (2,1)
// from c, (2,2), (1,2) from d, and, when want_f, (0,2) from f.
bool walk_sector(const tri_mesh* mesh, int32_t qs, int32_t v, bool want_f, sector_points& s)
{
    const int32_t(*quads)[4] = mesh->quads;
    s.p[0][0] = v;
    s.p[1][0] = corner_after(quads[qs], v, 1);
    s.p[1][1] = corner_after(quads[qs], v, 2);
    s.p[0][1] = corner_after(quads[qs], v, 3);
    // The side is passed against the direction in which qs runs through it, as a neighbour of the
    // same winding has it.
    const int32_t c = quad_with_side(mesh, s.p[1][1], s.p[1][0], nullptr);
    if (c < 0)
        return false;
    s.p[2][0] = corner_after(quads[c], s.p[1][0], 1);
    s.p[2][1] = corner_after(quads[c], s.p[1][0], 2);
    const int32_t d = quad_with_side(mesh, s.p[1][1], s.p[2][1], nullptr);
    if (d < 0)
        return false;
    s.p[2][2] = corner_after(quads[d], s.p[1][1], 2);
    s.p[1][2] = corner_after(quads[d], s.p[1][1], 3);
    // Stays -1 except in the last sector: elsewhere this point is (2,0) of the next sector.
    s.p[0][2] = -1;
    if (want_f)
    {
        const int32_t f = quad_with_side(mesh, s.p[1][1], s.p[1][2], nullptr);
        // The walk around (1,1) must close on (0,1), so exactly four quads have to meet there.
        if (f < 0 || corner_after(quads[f], s.p[1][1], 3) != s.p[0][1])
            return false;
        s.p[0][2] = corner_after(quads[f], s.p[1][1], 2);
    }
    return true;
}

// One strip of quads between an outer and an inner block of vertex indices.
struct strip_walk
{
    int32_t first;        // first vertex of the block whose three points make a corner quad
    int32_t second;       // first vertex of the other block
    int32_t count;        // quads in the strip
    int32_t corner_limit; // corner steps at 2 <= t < corner_limit
    bool every_third;     // corner steps only at t divisible by 3
    bool reflected;       // vertex order of the reflected strips
};

// Cursors a and b move along the two rows. A plain step advances both; a corner step takes three
// points of the first row and one of the second, advancing only a, which lets the longer row turn
// around v.
void build_strip(const strip_walk& w, int32_t (*out)[4])
{
    int32_t a = 0, b = 0;
    for (int32_t t = 0; t < w.count; ++t)
    {
        // For k = 3 the outer strip has 7 quads and one corner at t = 3, so a advances 8 and b 6,
        // matching rows of 9 and 7 points.
        const bool corner = t >= 2 && t < w.corner_limit && (!w.every_third || t % 3 == 0);
        const auto A = [&](int32_t i) { return w.first + i; };
        const auto B = [&](int32_t i) { return w.second + i; };
        if (!w.reflected)
        {
            if (corner)
                out[t][0] = A(a), out[t][1] = A(a + 1), out[t][2] = A(a + 2), out[t][3] = B(b), a += 2;
            else
                out[t][0] = A(a), out[t][1] = A(a + 1), out[t][2] = B(b + 1), out[t][3] = B(b), ++a, ++b;
        }
        else
        {
            // first is the reflected block, second the block nearer v.
            if (corner)
                out[t][0] = B(b), out[t][1] = A(a + 2), out[t][2] = A(a + 1), out[t][3] = A(a), a += 2;
            else
                out[t][0] = B(b), out[t][1] = B(b + 1), out[t][2] = A(a + 1), out[t][3] = A(a), ++a, ++b;
        }
    }
}
} // namespace

tri_mesh* reflect_control_points_at_boundary(const tri_mesh* mesh, int32_t v)
{
    int32_t* fan = quads_at_vertex(mesh, v);
    if (!fan)
        return nullptr;
    const int32_t k = int32_t(shvec_size(fan));
    lib_array<sector_points> sectors;
    bool ok = k >= 2 && sectors.resize(size_t(k));
    for (int32_t s = 0; ok && s < k; ++s)
        ok = walk_sector(mesh, fan[s], v, s == k - 1, sectors[size_t(s)]);
    shvec_free(fan);
    if (!ok)
    {
        // A failed walk and a fan that is too small are reported; a failed allocation returns null
        // silently.
        if (k >= 2 && sectors.size() == size_t(k))
            print_warning("reflect_control_points_at_boundary(): not enough faces in tmesh\n");
        else if (k < 2)
            print_warning("reflect_control_points_at_boundary(): vertex %d has a single quad\n", v);
        return nullptr;
    }

    // Blocks of mesh vertex indices A, B, C.
    lib_array<int32_t> A, B;
    int32_t C[5];
    const auto& first = sectors[0].p;
    const auto& last = sectors[size_t(k - 1)].p;
    // A gets 2 + 4(k - 2) + 3 points and B gets 2 + 2(k - 1) + 1.
    if (!A.reserve(size_t(4 * k - 3)) || !B.reserve(size_t(2 * k + 1)))
        return nullptr;
    A.push_back(first[2][2]);
    A.push_back(first[1][2]);
    for (int32_t s = 1; s <= k - 2; ++s)
        for (const auto& ij : {std::pair{2, 0}, {2, 1}, {2, 2}, {1, 2}})
            A.push_back(sectors[size_t(s)].p[ij.first][ij.second]);
    A.push_back(last[2][0]);
    A.push_back(last[2][1]);
    A.push_back(last[2][2]);
    B.push_back(first[2][1]);
    B.push_back(first[1][1]);
    for (int32_t s = 1; s <= k - 1; ++s)
    {
        B.push_back(sectors[size_t(s)].p[1][0]);
        B.push_back(sectors[size_t(s)].p[1][1]);
    }
    B.push_back(last[1][2]);
    C[0] = first[2][0], C[1] = first[1][0], C[2] = v, C[3] = last[0][1], C[4] = last[0][2];

    // A and B occur twice and C once: 2(4k - 3) + 2(2k + 1) + 5. The strips hold 8k quads, hence
    // 16k triangles.
    const int32_t nv = 12 * k + 1;
    tri_mesh* out = tri_mesh_new(nv, 16 * k);
    if (!out)
        return nullptr;
    out->quads = static_cast<int32_t(*)[4]>(hvec_new(uint64_t(8 * k), sizeof(int32_t[4])));
    if (!out->quads)
    {
        tri_mesh_destroy(out, TM_FREE_ALL);
        return nullptr;
    }
    const double(*P)[3] = mesh->verts;
    const int32_t a_base = 0, b_base = 4 * k - 3, c_base = 6 * k - 2, rb_base = 6 * k + 3,
                  ra_base = 8 * k + 4;
    const auto reflect_block = [&](const lib_array<int32_t>& block, int32_t base, int32_t mirror_base)
    {
        const int32_t n = int32_t(block.size());
        for (int32_t i = 0; i < n; ++i)
        {
            // The two points at each end of a row mirror about the boundary point in their own
            // grid line, all others about v. For k = 3, entries 2 to 6 of A use v.
            const int32_t centre = i == 0 ? C[0] : i == 1 ? C[1] : i == n - 2 ? C[3] : i == n - 1 ? C[4] : v;
            for (int c = 0; c < 3; ++c)
            {
                out->verts[base + i][c] = P[block[size_t(i)]][c];
                out->verts[mirror_base + i][c] = 2 * P[centre][c] - P[block[size_t(i)]][c];
            }
        }
    };
    reflect_block(A, a_base, ra_base);
    reflect_block(B, b_base, rb_base);
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c)
            out->verts[c_base + i][c] = P[C[i]][c];

    int32_t(*quads)[4] = out->quads;
    build_strip({a_base, b_base, 3 * k - 2, 3 * k - 4, true, false}, quads);
    build_strip({b_base, c_base, k + 2, k, false, false}, quads + 3 * k - 2);
    // Reflected strips list their corners the other way round, so that the side shared along C is
    // run in opposite directions and the winding stays consistent.
    build_strip({rb_base, c_base, k + 2, k, false, true}, quads + 4 * k);
    build_strip({ra_base, rb_base, 3 * k - 2, 3 * k - 4, true, true}, quads + 5 * k + 2);

    for (int32_t q = 0; q < 8 * k; ++q)
    {
        // Done before the split, since the diagonal runs from corner 0 to corner 2 of the turned
        // quad.
        rotate_canonical(quads[q], 4);
        const int32_t* w = quads[q];
        int32_t* t0 = out->faces[2 * q];
        int32_t* t1 = out->faces[2 * q + 1];
        t0[0] = w[0], t0[1] = w[1], t0[2] = w[2];
        t1[0] = w[0], t1[1] = w[2], t1[2] = w[3];
    }
    sort_int_triples(out->faces, uint32_t(16 * k));
    // These tables are built from the faces, so they must follow the sort that settles the face
    // order.
    if (tri_mesh_build_vertex_faces(out) != 0 || tri_mesh_build_edges(out, 1) < 0 ||
        tri_mesh_tri_to_quad(out) != 0)
    {
        tri_mesh_destroy(out, TM_FREE_ALL);
        return nullptr;
    }
    return out;
}
