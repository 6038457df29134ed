#include <gtest/gtest.h>

#include "conversion/coefficient_nets.h"
#include "conversion/patch_grid_bspline.h"
#include "conversion/quad_bicubic_patch.h"
#include "numerics/bspline_basis.h"
#include "numerics/bspline_sfc_eval.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/patch_eval.h"
#include "support/quad_fixtures.h"

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cstring>
#include <map>
#include <random>

namespace
{
struct sfc_deleter
{
    void operator()(iges_bspline_sfc* s) const { iges_bspline_sfc_free(s); }
};
using sfc_ptr = std::unique_ptr<iges_bspline_sfc, sfc_deleter>;

// A grid of degree-6 patches, freed with it.
struct patch_grid
{
    std::vector<double**> patches;
    int rows = 0, cols = 0;
    ~patch_grid()
    {
        for (double** p : patches)
            patch_free(p);
    }
};

// The net padded to degrees (6, 6).
void pad_to_six(double** patch)
{
    for (int c = 0; c < 3; ++c)
    {
        double* net = patch[c];
        const int du = int(hvec_header_of(net)->extra1), dv = int(hvec_header_of(net)->extra2);
        double* big = bipoly_new(6, 6);
        for (int r = 0; r <= dv; ++r)
            for (int j = 0; j <= du; ++j)
                big[r * 7 + j + 6 - du] = net[r * (du + 1) + j];
        hvec_free(net);
        patch[c] = big;
    }
}

// Bicubic patches of the rows x cols quads of a curved block, padded to degree 6.
void fill_bicubic_grid(patch_grid& g, const quad_fixture& f, int rows, int cols)
{
    g.rows = rows;
    g.cols = cols;
    for (int r = 0; r < rows; ++r)
        for (int e = 0; e < cols; ++e)
        {
            // Quad (e + 1, r + 1) from its side 0: u along the lattice x, v along the lattice y.
            const int32_t q = f.quad(e + 1, r + 1);
            double** p = quad_bicubic_patch(f.mesh.get(), q, 0, 0);
            pad_to_six(p);
            g.patches.push_back(p);
        }
}

quad_fixture curved_block(int w, int h)
{
    quad_fixture f = make_quad_fixture(w, h, 0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> z(-0.3, 0.3);
    for (int32_t v = 0; v < f.mesh->numv; ++v)
        f.mesh->verts[v][2] = z(rng);
    return f;
}

struct evaluator
{
    bspline_sfc_eval eval{};
    explicit evaluator(iges_bspline_sfc* s)
    {
        eval.sfc = s;
        eval.basis_u = nubs_basis_all(s->M1, s->S, s->K1 + s->M1 + 2, nubs_basis_shifted);
        eval.basis_v = nubs_basis_all(s->M2, s->T, s->K2 + s->M2 + 2, nubs_basis_shifted);
    }
    ~evaluator()
    {
        free_2d(reinterpret_cast<void**>(eval.basis_u));
        free_2d(reinterpret_cast<void**>(eval.basis_v));
    }
    vec3 at(double u, double v, double* d1 = nullptr, double* d2 = nullptr) const
    {
        vec3 p;
        iges_bspline_sfc_eval(p.data(), &eval, d1, d2, u, v);
        return p;
    }
};

// The record in OCCT's form.  OCCT allows an interior knot at most the
// degree's multiplicity, so a knot of multiplicity 7 between two Bezier
// pieces keeps 6 and the first control row of the next piece, which
// repeats the last row of the piece before, is dropped.
struct occt_knots
{
    std::vector<double> values;
    std::vector<int> mults;
    std::vector<int> kept; // control indices kept
};

occt_knots reduce(const double* k, int n, int degree)
{
    occt_knots out;
    std::vector<bool> keep(size_t(n - degree - 1), true);
    for (int i = 0; i < n;)
    {
        int j = i;
        while (j < n && k[j] == k[i])
            ++j;
        int mult = j - i;
        if (i > 0 && j < n && mult > degree)
        {
            keep[size_t(i)] = false;
            mult = degree;
        }
        out.values.push_back(k[i]);
        out.mults.push_back(mult);
        i = j;
    }
    for (size_t i = 0; i < keep.size(); ++i)
        if (keep[i])
            out.kept.push_back(int(i));
    return out;
}

struct occt_peer
{
    Handle(Geom_BSplineSurface) surface;
    double duplicate_gap = 0; // largest distance between a dropped row and the one before it
};

occt_peer occt_peer_of(const iges_bspline_sfc& s)
{
    const occt_knots u = reduce(s.S, s.K1 + s.M1 + 2, s.M1), v = reduce(s.T, s.K2 + s.M2 + 2, s.M2);
    occt_peer peer;
    const auto point = [&](int i, int j) {
        return vec3{s.ctrl[j * (s.K1 + 1) + i][0], s.ctrl[j * (s.K1 + 1) + i][1],
                    s.ctrl[j * (s.K1 + 1) + i][2]};
    };
    for (int j = 0; j <= s.K2; ++j)
        for (int i = 1; i <= s.K1; ++i)
            if (std::find(u.kept.begin(), u.kept.end(), i) == u.kept.end())
                peer.duplicate_gap = std::max(peer.duplicate_gap, distance(point(i, j), point(i - 1, j)));
    for (int j = 1; j <= s.K2; ++j)
        for (int i = 0; i <= s.K1; ++i)
            if (std::find(v.kept.begin(), v.kept.end(), j) == v.kept.end())
                peer.duplicate_gap = std::max(peer.duplicate_gap, distance(point(i, j), point(i, j - 1)));
    TColgp_Array2OfPnt poles(1, int(u.kept.size()), 1, int(v.kept.size()));
    for (size_t b = 0; b < v.kept.size(); ++b)
        for (size_t a = 0; a < u.kept.size(); ++a)
        {
            const vec3 p = point(u.kept[a], v.kept[b]);
            poles.SetValue(int(a) + 1, int(b) + 1, gp_Pnt(p[0], p[1], p[2]));
        }
    const auto real_array = [](const std::vector<double>& x)
    {
        TColStd_Array1OfReal a(1, int(x.size()));
        for (size_t i = 0; i < x.size(); ++i)
            a.SetValue(int(i) + 1, x[i]);
        return a;
    };
    const auto int_array = [](const std::vector<int>& x)
    {
        TColStd_Array1OfInteger a(1, int(x.size()));
        for (size_t i = 0; i < x.size(); ++i)
            a.SetValue(int(i) + 1, x[i]);
        return a;
    };
    peer.surface = new Geom_BSplineSurface(poles, real_array(u.values), real_array(v.values),
                                           int_array(u.mults), int_array(v.mults), s.M1, s.M2);
    return peer;
}
} // namespace

// Knots, control counts and patch kinds for 1, 3, 4 and 6 patch columns.
TEST(PatchGridBspline, KnotVectorsAndCounts)
{
    const quad_fixture f = curved_block(9, 4);
    struct row
    {
        int cols;
        std::vector<std::pair<double, int>> knots; // value, multiplicity
        int control_columns;
    };
    const row table[] = {
        {1, {{0, 7}, {1, 7}}, 7},
        {3, {{0, 7}, {1, 7}, {2, 7}, {3, 7}}, 21},
        {4, {{0, 7}, {1, 7}, {2, 4}, {3, 7}, {4, 7}}, 25},
        {6, {{0, 7}, {1, 7}, {2, 4}, {3, 4}, {4, 4}, {5, 7}, {6, 7}}, 33},
    };
    for (const row& t : table)
    {
        patch_grid g;
        fill_bicubic_grid(g, f, 1, t.cols);
        sfc_ptr s(patch_grid_to_bspline_sfc(g.patches.data(), 1, t.cols));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->K1 + 1, t.control_columns);
        EXPECT_EQ(s->K2, 6);
        EXPECT_EQ(s->M1, 6);
        EXPECT_EQ(s->M2, 6);
        EXPECT_EQ(s->PROP1 | s->PROP2 | s->PROP4 | s->PROP5, 0);
        EXPECT_EQ(s->PROP3, 1);
        std::vector<double> want;
        for (auto [value, count] : t.knots)
            want.insert(want.end(), size_t(count), value);
        ASSERT_EQ(s->K1 + s->M1 + 2, int(want.size())) << t.cols;
        EXPECT_TRUE(std::equal(want.begin(), want.end(), s->S)) << t.cols;
        for (int i = 0; i < (s->K1 + 1) * (s->K2 + 1); ++i)
            EXPECT_EQ(s->ctrl[i][3], 1.0);
    }
    // One patch: its Bernstein form.
    patch_grid g;
    fill_bicubic_grid(g, f, 1, 1);
    sfc_ptr s(patch_grid_to_bspline_sfc(g.patches.data(), 1, 1));
    const double* corner = s->ctrl[48];
    const vec3 end = patch_point(g.patches[0], 1, 1);
    EXPECT_LT(distance({corner[0], corner[1], corner[2]}, end), 1e-13);
    sfc_ptr empty(patch_grid_to_bspline_sfc(nullptr, 0, 3));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->K2, -1);
    EXPECT_EQ(patch_grid_to_bspline_sfc(nullptr, -1, 3), nullptr);
}

// A grid of padded bicubics: the surface evaluated at patch parameters is
// the patches, it is C2 across the interior knots, and OCCT evaluates the
// same record to the same points.
TEST(PatchGridBspline, SurfaceReproducesPatchesWithC2Joins)
{
    const quad_fixture f = curved_block(9, 8);
    for (auto [rows, cols] : {std::pair{4, 6}, {5, 3}, {2, 7}})
    {
        patch_grid g;
        fill_bicubic_grid(g, f, rows, cols);
        sfc_ptr s(patch_grid_to_bspline_sfc(g.patches.data(), rows, cols));
        ASSERT_TRUE(s);
        const evaluator e(s.get());
        const occt_peer peer = occt_peer_of(*s);
        EXPECT_LT(peer.duplicate_gap, 1e-12);
        double worst = 0, worst_peer = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                for (double a : {0.0, 0.3, 0.8, 1.0})
                    for (double b : {0.0, 0.5, 1.0})
                    {
                        const vec3 p = e.at(c + a, r + b);
                        worst =
                            std::max(worst, distance(p, patch_point(g.patches[size_t(r * cols + c)], a, b)));
                        const gp_Pnt q = peer.surface->Value(c + a, r + b);
                        worst_peer = std::max(worst_peer, distance(p, {q.X(), q.Y(), q.Z()}));
                    }
        EXPECT_LT(worst, 1e-12) << rows << "x" << cols;
        EXPECT_LT(worst_peer, 1e-12) << rows << "x" << cols;
        // Second derivatives from both sides of every interior knot.
        for (int c = 1; c < cols; ++c)
            for (double v : {0.25, double(rows) / 2})
            {
                double d1a[6], d2a[9], d1b[6], d2b[9];
                e.at(c - 1e-12, v, d1a, d2a);
                e.at(c + 1e-12, v, d1b, d2b);
                for (int k = 0; k < 6; ++k)
                    EXPECT_NEAR(d1a[k], d1b[k], 1e-9);
                for (int k = 0; k < 9; ++k)
                    EXPECT_NEAR(d2a[k], d2b[k], 1e-8);
            }
    }
}

// Nets are read at their own degrees: a grid of nets of mixed degrees (one
// past 6, whose higher powers are left out) gives the control points of
// the same nets padded or cut to degree 6, to the bit, for every patch
// kind along both directions.
TEST(PatchGridBspline, NetsOfTheirOwnDegreesReadAsPaddedOnes)
{
    const int rows = 5, cols = 5;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coef(-2, 2);
    patch_grid own, padded;
    own.rows = padded.rows = rows;
    own.cols = padded.cols = cols;
    for (int k = 0; k < rows * cols; ++k)
    {
        const int du = k == 7 ? 7 : 2 + k % 5, dv = 1 + (k * 3) % 6;
        double** p = patch_new(du, dv);
        double** q = patch_new(6, 6);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r <= dv; ++r)
                for (int j = 0; j <= du; ++j)
                {
                    const double x = coef(rng);
                    p[c][r * (du + 1) + j] = x;
                    if (du - j <= 6)
                        q[c][r * 7 + 6 - (du - j)] = x;
                }
        own.patches.push_back(p);
        padded.patches.push_back(q);
    }
    sfc_ptr a(patch_grid_to_bspline_sfc(own.patches.data(), rows, cols));
    sfc_ptr b(patch_grid_to_bspline_sfc(padded.patches.data(), rows, cols));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(std::vector<int>({a->K1, a->K2}), std::vector<int>({b->K1, b->K2}));
    EXPECT_EQ(std::memcmp(a->ctrl, b->ctrl, sizeof(double[4]) * size_t(a->K1 + 1) * size_t(a->K2 + 1)), 0);
}
