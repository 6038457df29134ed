/*
 * Sets up and solves the linear equations for n polynomial patches of degree (d, d) filling the
 * quads round one vertex: a closed ring in mode 0, an open fan in mode 1. The quads and their
 * outer neighbours are found first, then each neighbour's bicubic patch is rewritten in the
 * parameters of the quad it touches. Equations follow in a fixed order: joins between consecutive
 * patches, value and slope against the neighbours, then in mode 1 the two border curves. The
 * matrix goes to ex_constraint_solve with one right-hand side per coordinate, and the solution is
 * split into patches.
 */
#include "conversion/ex_patch_constraints.h"

#include "conversion/coefficient_nets.h"
#include "conversion/ex_solve_cache.h"
#include "conversion/quad_bicubic_patch.h"
#include "conversion/quad_topology.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <cmath>
#include <numbers>

namespace
{
// Uniform cubic B-spline basis, highest power first.
constexpr double cubic_basis[4][4] = {
    {-1.0 / 6, 0.5, -0.5, 1.0 / 6},
    {0.5, -1.0, 0.0, 2.0 / 3},
    {-0.5, 0.5, 0.5, 1.0 / 6},
    {1.0 / 6, 0.0, 0.0, 0.0},
};

struct neighbour_patches
{
    double** a = nullptr;
    double** b = nullptr;
};

int32_t corner_of(const int32_t q[4], int32_t v)
{
    for (int k = 0; k < 4; ++k)
        if (q[k] == v)
            return k;
    return -1;
}

// A neighbour patch in the sector's frame, as nets of degrees (d, d) per
// coordinate: A_i(1 - y, x - 1) through to_frame (1 - y, x - 1), B_i(x, y - 1)
// through to_frame (x, y - 1).
bool neighbour_frames(double** patch, bipoly_substitution& to_frame, int d, double* out[3])
{
    // An entry of out is set only once its net is complete, so entries that came in null are
    // afterwards either a finished net or null again.
    for (int c = 0; c < 3; ++c)
    {
        double* moved = to_frame.apply(patch[c]);
        double* trimmed = moved ? bipoly_trim(moved, d, d) : nullptr;
        if (!trimmed)
        {
            hvec_free(moved);
            // The caller releases its frames too: none is left behind twice.
            for (int k = 0; k < c; ++k)
            {
                hvec_free(out[k]);
                out[k] = nullptr;
            }
            return false;
        }
        out[c] = trimmed;
    }
    return true;
}

// Indices above the net's stored degrees read as zero, so the loops over 0..d need no check of
// their own; negative indices are not caught.
double net_at(const double* net, int r, int j)
{
    const int du = int(hvec_header_of(net)->extra1), dv = int(hvec_header_of(net)->extra2);
    return r <= dv && j <= du ? net[r * (du + 1) + j] : 0.0;
}

// Power coefficient of t^q (q ascending) of the uniform cubic B-spline
// segment of four points, coordinate c.
double curve_coefficient(const double* const points[4], int q, int c)
{
    // The patches have degree 4 or more, so their border equations also ask for powers a cubic
    // lacks; those must come out as zero.
    if (q > 3)
        return 0.0;
    // The table runs from the highest power down, hence 3 - q. For q = 0 the last column gives (P0
    // + 4 P1 + P2) / 6, the start of the segment.
    double sum = 0.0;
    for (int k = 0; k < 4; ++k)
        sum += cubic_basis[k][3 - q] * points[k][c];
    return sum;
}
} // namespace

// Degree 5 is used only for closed rings of 10 or more quads; open fans stay at 4 whatever n is.
int32_t ex_patch_degree(int32_t n, int32_t mode)
{
    return mode == 0 && n >= 10 ? 5 : 4;
}

// Only the parity of n counts here, unlike in ex_patch_degree: 6 gives 5 and 7 gives 4.
int32_t ex_patch_table_degree(int32_t n)
{
    return n % 2 == 0 ? 5 : 4;
}

int64_t ex_patch_constraint_rows(int32_t n, int32_t mode)
{
    return ex_patch_constraint_rows_of_degree(n, mode, ex_patch_degree(n, mode));
}

// Must match the row loops of ex_patch_constraint_system_of_degree exactly, since it sizes the
// matrix. Each inner edge has d + 1 rows for position and d + 2 for slope; each patch has four
// groups of d + 1. For n = 3, d = 4 this gives 93 rows in mode 0 and 92 in mode 1: the modes
// always differ by one.
int64_t ex_patch_constraint_rows_of_degree(int32_t n, int32_t mode, int32_t d)
{
    const int64_t inner_edges = mode == 0 ? n : n - 1;
    return inner_edges * (2 * int64_t(d) + 3) + int64_t(n) * (4 * int64_t(d) + 4) + (mode == 1 ? 2 * d + 2 : 0);
}

double*** ex_patch_constraint_system(const tri_mesh* mesh, int32_t vertex, int32_t n, int32_t mode)
{
    return ex_patch_constraint_system_of_degree(mesh, vertex, n, mode, ex_patch_degree(n, mode));
}

// Unknowns are numbered patch by patch, (d + 1)^2 to each, with the power of v rising with r and
// the power of u falling with j. The vertex sits at u = v = 0. In mode 1 the vertex argument is
// not read: the centre follows from n. Null is returned on bad arguments, an unsuitable mesh, lack
// of memory or a failed solve.
double*** ex_patch_constraint_system_of_degree(const tri_mesh* mesh, int32_t vertex, int32_t n, int32_t mode,
                                               int32_t d)
{
    const uint64_t nquad = mesh ? hvec_size(mesh->quads) : 0;
    if (!mesh || n < 3 || (mode != 0 && mode != 1) || n > 1000 || d < 4 || d > 6)
    {
        print_warning("ex_patch_constraint_system(): %d quads in mode %d have no patches\n", n, mode);
        return nullptr;
    }
    double c = mode == 0 ? std::cos(2 * std::numbers::pi / n) : std::cos(std::numbers::pi / n);
    // For n = 4 in mode 0 the cosine is zero but rounds to about 6e-17; an exact zero lets the
    // slope rows skip these terms.
    if (std::fabs(c) < 1e-13)
        c = 0.0;
    const int m = (d + 1) * (d + 1);
    const int64_t N = int64_t(n) * m;

    lib_array<int32_t> S, A, B;
    if (!S.resize(size_t(n)) || !A.resize(size_t(n)) || !B.resize(size_t(n)))
        return nullptr;
    int32_t centre = vertex;
    if (mode == 0)
    {
        int32_t* fan = quads_at_vertex(mesh, vertex);
        if (!fan)
            return nullptr;
        const bool enough = shvec_size(fan) >= uint64_t(n);
        // The fan's order matters: the side u = 0 of patch i is joined to the side v = 0 of patch
        // i + 1.
        for (int32_t i = 0; enough && i < n; ++i)
            S[size_t(i)] = fan[i];
        shvec_free(fan);
        if (!enough)
        {
            print_warning("ex_patch_constraint_system(): vertex %d has fewer than %d quads\n", vertex, n);
            return nullptr;
        }
    }
    else
    {
        // Mode 1 relies on a fixed numbering of quads and vertices. For n = 3 the centre is vertex
        // 18, S is 8, 9, 10, A is 7, 2, 5 and B is 1, 4, 11, so 12 quads are needed. The curves at
        // the end read up to vertex centre + 2.
        centre = 6 * n;
        if (nquad < uint64_t(4 * n) || centre + 2 >= mesh->numv)
        {
            print_warning("ex_patch_constraint_system(): not a reflected neighbourhood of %d quads\n", n);
            return nullptr;
        }
        for (int32_t i = 0; i < n; ++i)
        {
            S[size_t(i)] = 3 * n - 1 + i;
            A[size_t(i)] = i == 0 ? 3 * n - 2 : 3 * i - 1;
            B[size_t(i)] = i == 0 ? 1 : i == n - 1 ? 4 * n - 1 : 3 * i + 1;
        }
    }
    const int32_t(*quads)[4] = mesh->quads;
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t* s = quads[S[size_t(i)]];
        const int32_t k = corner_of(s, centre);
        if (k < 0)
        {
            print_warning("ex_patch_constraint_system(): quad %d does not meet vertex %d\n", S[size_t(i)],
                          centre);
            return nullptr;
        }
        if (mode == 0)
        {
            // With the centre at corner k, the sides u = 1 and v = 1 are the two that do not touch
            // it: k + 1 to k + 2 for A, k + 2 to k + 3 for B.
            A[size_t(i)] = quad_across(mesh, S[size_t(i)], s[(k + 1) % 4], s[(k + 2) % 4]);
            B[size_t(i)] = quad_across(mesh, S[size_t(i)], s[(k + 2) % 4], s[(k + 3) % 4]);
            if (A[size_t(i)] < 0 || B[size_t(i)] < 0)
            {
                print_warning("ex_patch_constraint_system(): vertex %d is too near the boundary\n", vertex);
                return nullptr;
            }
        }
    }

    // Neighbour patches in the sector's frame: for each sector the x, y, z
    // nets of A_i(1 - y, x - 1) and of B_i(x, y - 1).
    lib_array<double*> frames;
    // Filled with nulls so that release_frames can run after any number of patches; the array
    // holds plain pointers and does not free the nets.
    if (!frames.resize(size_t(n) * 6, nullptr))
        return nullptr;
    const auto release_frames = [&]
    {
        for (double* f : frames)
            hvec_free(f);
    };
    // The neighbour patches are bicubic: the two maps list their terms
    // once for all of them.
    bipoly_substitution across_u(1, 0, -1, -1, 1, 0), across_v(0, 1, 0, -1, 0, 1);
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t s = S[size_t(i)];
        double** pa =
            quad_bicubic_patch(mesh, A[size_t(i)], quad_shared_side(quads[A[size_t(i)]], quads[s]), 1);
        double** pb =
            pa ? quad_bicubic_patch(mesh, B[size_t(i)], quad_shared_side(quads[B[size_t(i)]], quads[s]), 1)
               : nullptr;
        const bool ok = pa && pb && neighbour_frames(pa, across_u, d, &frames[size_t(i) * 6]) &&
                        neighbour_frames(pb, across_v, d, &frames[size_t(i) * 6 + 3]);
        patch_free(pa);
        patch_free(pb);
        if (!ok)
        {
            release_frames();
            return nullptr;
        }
    }

    const int32_t E = mode == 0 ? n : n - 1;
    const int64_t R = ex_patch_constraint_rows_of_degree(n, mode, d);
    // The matrix follows from n, the mode and the degree (R tells the
    // modes apart): once a solve scope holds it, only the right-hand sides
    // are made.
    const double* known = R <= INT32_MAX ? ex_cached_constraints(int32_t(R), n, d) : nullptr;
    lib_array<double> C, rhs;
    if ((!known && !C.resize(size_t(R) * size_t(N), 0.0)) || !rhs.resize(size_t(R) * 3, 0.0))
    {
        release_frames();
        return nullptr;
    }
    // The matrix is stored by columns, R entries per unknown.
    const auto var = [&](int32_t patch, int r, int j) { return int64_t(patch) * m + r * (d + 1) + j; };
    const auto add = [&](int64_t row, int64_t variable, double value)
    {
        // With a cached matrix this does nothing, but the loops must still run so that row stays
        // in step with the right-hand sides. Anything new that changes the matrix must also show
        // in R, n or d, or the cache would return the wrong one.
        if (!known)
            C[size_t(variable * R + row)] += value;
    };
    int64_t row = 0;

    for (int32_t i = 0; i < E; ++i)
    {
        const int32_t j = (i + 1) % n;
        // Row q equates the t^q coefficients of p_i(0, t) and p_j(t, 0).
        for (int q = 0; q <= d; ++q, ++row)
        {
            add(row, var(i, q, d), 1.0);
            add(row, var(j, 0, d - q), -1.0);
        }
        // dp_i/du(0, t) - 2c (1 - t)^2 dp_j/du(t, 0) + dp_j/dv(t, 0) = 0.
        const double weights[3] = {2 * c, -4 * c, 2 * c};
        // The factor (1 - t)^2 lifts a derivative of degree d - 1 to d + 1, so there is one row
        // more than for position.
        for (int q = 0; q <= d + 1; ++q, ++row)
        {
            if (q <= d)
            {
                add(row, var(i, q, d - 1), 1.0);
                add(row, var(j, 1, d - q), 1.0);
            }
            for (int w = 0; w < 3; ++w)
            {
                // Weight w goes with t^w, leaving t^s of dp_j/du, whose coefficient is s + 1 times
                // that of u^(s + 1). For d = 4, q = 5 only w = 2, s = 3 remains: column 0 with
                // factor 4.
                const int s = q - w;
                if (s >= 0 && s <= d - 1 && weights[w] != 0.0)
                    add(row, var(j, 0, d - s - 1), -weights[w] * (s + 1));
            }
        }
    }
    for (int32_t i = 0; i < n; ++i)
    {
        double* const* fa = &frames[size_t(i) * 6];
        double* const* fb = &frames[size_t(i) * 6 + 3];
        // At u = 1 every power of u is 1, so the plain sum over j is the t^q coefficient on the
        // side shared with A.
        for (int q = 0; q <= d; ++q, ++row)
            for (int j = 0; j <= d; ++j)
            {
                add(row, var(i, q, j), 1.0);
                for (int k = 0; k < 3; ++k)
                    rhs[size_t(k * R + row)] += net_at(fa[k], q, j);
            }
        // Slope across that side: u^(d - j) has derivative d - j at u = 1.
        for (int q = 0; q <= d; ++q, ++row)
            for (int j = 0; j <= d; ++j)
            {
                add(row, var(i, q, j), d - j);
                for (int k = 0; k < 3; ++k)
                    rhs[size_t(k * R + row)] += (d - j) * net_at(fa[k], q, j);
            }
        // The same pair of conditions at v = 1 against B, now summing over r for each power u^q.
        for (int q = 0; q <= d; ++q, ++row)
            for (int r = 0; r <= d; ++r)
            {
                add(row, var(i, r, d - q), 1.0);
                for (int k = 0; k < 3; ++k)
                    rhs[size_t(k * R + row)] += net_at(fb[k], r, d - q);
            }
        for (int q = 0; q <= d; ++q, ++row)
            for (int r = 0; r <= d; ++r)
            {
                add(row, var(i, r, d - q), r);
                for (int k = 0; k < 3; ++k)
                    rhs[size_t(k * R + row)] += r * net_at(fb[k], r, d - q);
            }
    }
    release_frames();
    if (mode == 1)
    {
        // The open fan's two outer sides have no next patch; both are pinned to border curves that
        // leave the centre in opposite directions, so the point lists run opposite ways.
        const double(*P)[3] = mesh->verts;
        const int32_t v = centre;
        const double* curve_b[4] = {P[v - 1], P[v], P[v + 1], P[v + 2]};
        const double* curve_a[4] = {P[v + 1], P[v], P[v - 1], P[v - 2]};
        for (int q = 0; q <= d; ++q, ++row)
        {
            add(row, var(n - 1, q, d), 1.0);
            for (int k = 0; k < 3; ++k)
                rhs[size_t(k * R + row)] = curve_coefficient(curve_b, q, k);
        }
        for (int q = 0; q <= d; ++q, ++row)
        {
            add(row, var(0, 0, d - q), 1.0);
            for (int k = 0; k < 3; ++k)
                rhs[size_t(k * R + row)] = curve_coefficient(curve_a, q, k);
        }
    }

    const double* const sides[3] = {rhs.data(), rhs.data() + R, rhs.data() + 2 * R};
    double* solution = ex_constraint_solve(known ? known : C.data(), sides, int32_t(R), n, d);
    if (!solution)
        return nullptr;
    // The entries are nulled before any patch is made, so that patch_set_free can release a partly
    // filled set.
    auto set = static_cast<double***>(hvec_new(uint64_t(n), sizeof(double**)));
    for (int32_t i = 0; set && i < n; ++i)
        set[i] = nullptr;
    for (int32_t i = 0; set && i < n; ++i)
    {
        if (!(set[i] = patch_new(d, d)))
        {
            patch_set_free(set);
            set = nullptr;
            break;
        }
        // The solution holds N values per coordinate, in the numbering of var.
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < m; ++a)
                set[i][k][a] = solution[k * N + int64_t(i) * m + a];
    }
    lib_free(solution);
    return set;
}
