/*
 * Collects the 4 x 4 mesh points around a quad and turns them into power coefficients. The corners
 * are turned so that side h comes first; from there the quads across the sides (N) and those
 * diagonal at the corners (D) are found, through the edge table or the caller's adjacency table.
 * Their points go into G, whose first index runs along side h and whose second runs across it, and
 * are summed against products of the spline basis. The patch is allocated last, so the early
 * returns have nothing to free.
 */
#include "conversion/quad_bicubic_patch.h"

#include "conversion/coefficient_nets.h"
#include "conversion/quad_topology.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"

#include <array>

namespace
{
// Uniform cubic B-spline basis b_0 .. b_3 in power form, highest power first.
constexpr double bspline_basis[4][4] = {
    {-1.0 / 6, 0.5, -0.5, 1.0 / 6},
    {0.5, -1.0, 0.0, 2.0 / 3},
    {-0.5, 0.5, 0.5, 1.0 / 6},
    {1.0 / 6, 0.0, 0.0, 0.0},
};

// basis_products[i][j][r][c] = b_r[j] b_c[i], as the products are rounded.
constexpr auto basis_products = []
{
    std::array<std::array<std::array<std::array<double, 4>, 4>, 4>, 4> t{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    t[size_t(i)][size_t(j)][size_t(r)][size_t(c)] = bspline_basis[r][j] * bspline_basis[c][i];
    return t;
}();

int32_t corner_index(const int32_t q[4], int32_t v)
{
    for (int k = 0; k < 4; ++k)
        if (q[k] == v)
            return k;
    return -1;
}
} // namespace

int32_t quad_across(const tri_mesh* mesh, int32_t q, int32_t a, int32_t b)
{
    // The edge is mostly a side of q: read off its triangles.
    const int32_t nquad = int32_t(hvec_size(mesh->quads));
    const int64_t pair = quad_side_edge_quads(mesh, q, a, b, nquad);
    if (pair == -1)
        return -1;
    // The two quads of the edge come packed in one 64-bit value; a half that is negative or q
    // itself is passed over.
    const int32_t low = int32_t(uint32_t(uint64_t(pair))), high = int32_t(uint32_t(uint64_t(pair) >> 32));
    if (low >= 0 && low != q)
        return low;
    if (high >= 0 && high != q)
        return high;
    return -1;
}

double** quad_bicubic_patch(const tri_mesh* mesh, int32_t f, int32_t h, int extrapolate)
{
    return quad_bicubic_patch(mesh, f, h, extrapolate, nullptr);
}

double** quad_bicubic_patch(const tri_mesh* mesh, int32_t f, int32_t h, int extrapolate,
                            const int32_t (*adjacency)[4])
{
    const uint64_t nquad = mesh ? hvec_size(mesh->quads) : 0;
    if (!mesh || f < 0 || uint64_t(f) >= nquad || h < 0 || h > 3 || !mesh->face_quads || !mesh->edge_faces)
    {
        print_warning("quad_bicubic_patch(): quad %d or side %d does not fit the mesh\n", f, h);
        return nullptr;
    }
    const int32_t(*quads)[4] = mesh->quads;
    int32_t q[4];
    // With h = 2 the corners come as 2, 3, 0, 1, so q[0] to q[1] is side h.
    for (int k = 0; k < 4; ++k)
        q[k] = quads[f][(h + k) % 4];
    for (int k = 0; k < 4; ++k)
        if (q[k] < 0 || q[k] >= mesh->numv)
        {
            print_warning("quad_bicubic_patch(): quad %d names no vertex of the mesh\n", f);
            return nullptr;
        }

    // The quad across side (a, b) of quad g.
    const auto across = [&](int32_t g, int32_t a, int32_t b)
    {
        if (!adjacency)
            return quad_across(mesh, g, a, b);
        // The caller may name the side in either direction, so both are tried; the number of the
        // matching side is its place in the table.
        for (int k = 0; k < 4; ++k)
        {
            const int32_t x = mesh->quads[g][k], y = mesh->quads[g][(k + 1) % 4];
            if ((x == a && y == b) || (x == b && y == a))
                return adjacency[g][k];
        }
        return int32_t(-1);
    };
    // Edge neighbours N_k across side k, diagonal quads D_{k-1} at corner q_k.
    int32_t N[4], D[4];
    for (int k = 0; k < 4; ++k)
        N[k] = across(f, q[k], q[(k + 1) % 4]);
    int32_t e = 0;
    for (int step = 0; step < 4; ++step)
    {
        // The steps take k = 1, 2, 3, 0 and fill D[0], D[1], D[2], D[3]. In N[k] the corner after
        // q[k] leads away from f, so the quad across that side is the one diagonal to f at q[k].
        const int k = (step + 1) % 4;
        const int32_t dslot = (k + 3) % 4;
        D[dslot] = -1;
        if (N[k] < 0)
            continue;
        const int32_t found = corner_index(quads[N[k]], q[k]);
        if (found >= 0)
            e = found;
        D[dslot] = across(N[k], q[k], quads[N[k]][(e + 1) % 4]);
    }
    // Extrapolation replaces the far column, so N[2], D[1] and D[2] may then be missing.
    const bool need_far = !extrapolate;
    if (N[0] < 0 || N[1] < 0 || N[3] < 0 || D[0] < 0 || D[3] < 0 ||
        (need_far && (N[2] < 0 || D[1] < 0 || D[2] < 0)))
    {
        print_warning("quad_bicubic_patch(): quad %d lacks a neighbouring quad\n", f);
        return nullptr;
    }

    const double(*verts)[3] = mesh->verts;
    const double* G[4][4] = {};
    // Offsets wrap round the quad: s = 2 gives s + 3 = 5, which is corner 1.
    const auto corner = [&](int32_t quad, int32_t i) { return verts[quads[quad][((i % 4) + 4) % 4]]; };
    int32_t s = quad_shared_side(quads[D[3]], quads[N[0]]);
    // G[1][1], G[2][1], G[2][2] and G[1][2] are the quad's own corners q[0] to q[3]. The quads in
    // D and N supply the points round them, counted from the side each shares with its neighbour.
    G[1][0] = corner(D[3], s), G[1][1] = corner(D[3], s + 1), G[0][1] = corner(D[3], s + 2),
    G[0][0] = corner(D[3], s + 3);
    s = quad_shared_side(quads[D[0]], quads[N[0]]);
    G[2][1] = corner(D[0], s), G[2][0] = corner(D[0], s + 1), G[3][0] = corner(D[0], s + 2),
    G[3][1] = corner(D[0], s + 3);
    s = quad_shared_side(quads[N[3]], quads[f]);
    G[1][2] = corner(N[3], s + 1), G[0][2] = corner(N[3], s + 2);
    s = quad_shared_side(quads[N[1]], quads[f]);
    G[2][2] = corner(N[1], s), G[3][2] = corner(N[1], s + 3);
    double extrapolated[4][3];
    if (extrapolate)
    {
        // This makes the third difference across the side 0, and with it the v^3 coefficients up
        // to rounding: points 0, 1, 4 give 12 - 3 + 0 = 9. G keeps pointers to these rows, so the
        // array must outlive the sums below.
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 3; ++c)
                extrapolated[r][c] = 3 * G[r][2][c] - 3 * G[r][1][c] + G[r][0][c];
            G[r][3] = extrapolated[r];
        }
    }
    else
    {
        s = quad_shared_side(quads[D[2]], quads[N[2]]);
        G[1][3] = corner(D[2], s + 1), G[0][3] = corner(D[2], s + 2);
        s = quad_shared_side(quads[D[1]], quads[N[2]]);
        G[2][3] = corner(D[1], s), G[3][3] = corner(D[1], s + 3);
    }

    double** patch = patch_new(3, 3);
    if (!patch)
        return nullptr;
    // Coefficient of u^(3-j) v^(3-i): sum over r, c of b_r[j] b_c[i] G[r][c],
    // each factor b_r[j] b_c[i] from the table and the coordinates side by
    // side (x and y as the two lanes of one vector, z by itself), every sum
    // in the same order.
    using pair = double __attribute__((vector_size(16)));
    pair xy[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            xy[r][c] = pair{G[r][c][0], G[r][c][1]};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            pair sum = {0.0, 0.0};
            double sum_z = 0.0;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                {
                    const double w = basis_products[i][j][r][c];
                    sum += w * xy[r][c];
                    sum_z += w * G[r][c][2];
                }
            // The nets store v ascending and u descending: i = 0, the v^3 terms, goes to entries
            // 12 to 15.
            patch[0][(3 - i) * 4 + j] = sum[0];
            patch[1][(3 - i) * 4 + j] = sum[1];
            patch[2][(3 - i) * 4 + j] = sum_z;
        }
    return patch;
}
