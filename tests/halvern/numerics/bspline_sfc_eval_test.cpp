#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "runtime/alloc.h"
#include "numerics/bspline_basis.h"
#include "numerics/bspline_sfc_eval.h"

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

namespace
{

using Point = std::array<double, 3>;

struct Surface
{
    std::vector<double> s, t;
    std::vector<std::array<double, 4>> ctrl;
    iges_bspline_sfc rec{};
    bspline_sfc_eval eval{};

    Surface(int m1, int m2, std::vector<double> s_knots, std::vector<double> t_knots,
            std::vector<std::array<double, 4>> points, int closed_u = 0)
        : s(std::move(s_knots)), t(std::move(t_knots)), ctrl(std::move(points))
    {
        rec.M1 = m1;
        rec.M2 = m2;
        rec.K1 = static_cast<int>(s.size()) - m1 - 2;
        rec.K2 = static_cast<int>(t.size()) - m2 - 2;
        rec.PROP1 = closed_u;
        rec.S = s.data();
        rec.T = t.data();
        rec.ctrl = reinterpret_cast<double(*)[4]>(ctrl.data());
        eval.sfc = &rec;
        eval.basis_u = nubs_basis_all(m1, s.data(), static_cast<int>(s.size()), nubs_basis_shifted);
        eval.basis_v = nubs_basis_all(m2, t.data(), static_cast<int>(t.size()), nubs_basis_shifted);
    }
    ~Surface()
    {
        free_2d(reinterpret_cast<void**>(eval.basis_u));
        free_2d(reinterpret_cast<void**>(eval.basis_v));
    }
    Point at(double u, double v) const
    {
        Point p;
        iges_bspline_sfc_eval(p.data(), &eval, nullptr, nullptr, u, v);
        return p;
    }
};

std::vector<std::array<double, 4>> random_net(int n, double weight_lo, double weight_hi, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pick(-1, 1), weight(weight_lo, weight_hi);
    std::vector<std::array<double, 4>> p(n);
    for (auto& q : p)
        q = {pick(rng), pick(rng), pick(rng), weight(rng)};
    return p;
}

const std::vector<double> kBezierKnots = {0, 0, 0, 0, 1, 1, 1, 1};

} // namespace

// The same surface as OCCT's Geom_BSplineSurface: the flat knot vectors
// become distinct knots with multiplicities, control point (i, j) the pole
// (i + 1, j + 1).
opencascade::handle<Geom_BSplineSurface> occt_surface(const Surface& s)
{
    const auto knots_and_mults = [](const std::vector<double>& flat)
    {
        std::vector<double> knots;
        std::vector<int> mults;
        for (double k : flat)
            if (!knots.empty() && knots.back() == k)
                ++mults.back();
            else
            {
                knots.push_back(k);
                mults.push_back(1);
            }
        TColStd_Array1OfReal k(1, int(knots.size()));
        TColStd_Array1OfInteger m(1, int(mults.size()));
        for (size_t i = 0; i < knots.size(); ++i)
        {
            k(int(i) + 1) = knots[i];
            m(int(i) + 1) = mults[i];
        }
        return std::pair{k, m};
    };
    const int nu = s.rec.K1 + 1, nv = s.rec.K2 + 1;
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
        {
            const auto& c = s.ctrl[size_t(i + j * nu)];
            poles(i + 1, j + 1) = gp_Pnt(c[0], c[1], c[2]);
            weights(i + 1, j + 1) = c[3];
        }
    const auto [uk, um] = knots_and_mults(s.s);
    const auto [vk, vm] = knots_and_mults(s.t);
    return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, s.rec.M1, s.rec.M2);
}

// Point, first and second derivatives against OCCT at a grid of parameters,
// relative to the size of the OCCT values.
void expect_matches_occt(const Surface& sfc, double tolerance)
{
    const auto occt = occt_surface(sfc);
    double u0, u1, v0, v1;
    occt->Bounds(u0, u1, v0, v1);
    for (int a = 0; a <= 6; ++a)
        for (int b = 0; b <= 6; ++b)
        {
            const double u = u0 + (u1 - u0) * a / 6, v = v0 + (v1 - v0) * b / 6;
            double p[3], d1[6], d2[9];
            iges_bspline_sfc_eval(p, &sfc.eval, d1, d2, u, v);
            gp_Pnt P;
            gp_Vec Du, Dv, Duu, Dvv, Duv;
            occt->D2(u, v, P, Du, Dv, Duu, Dvv, Duv);
            const gp_XYZ expected[6] = {P.XYZ(), Du.XYZ(), Dv.XYZ(), Duu.XYZ(), Duv.XYZ(), Dvv.XYZ()};
            const double* got[6] = {p, d1, d1 + 3, d2, d2 + 3, d2 + 6};
            for (int k = 0; k < 6; ++k)
            {
                const double scale = std::max(1.0, expected[k].Modulus());
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got[k][c], expected[k].Coord(c + 1), tolerance * scale)
                        << "value " << k << " at (" << u << ", " << v << ")";
            }
        }
}

TEST(IgesBsplineSfcEval, BicubicBezierMatchesOcct)
{
    expect_matches_occt(Surface(3, 3, kBezierKnots, kBezierKnots, random_net(16, 1, 1, 1)), 1e-13);
}

TEST(IgesBsplineSfcEval, RationalWithInteriorKnotsMatchesOcct)
{
    expect_matches_occt(
        Surface(3, 2, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, random_net(20, 0.5, 2, 2)), 1e-12);
    // Repeated interior knots (a tangent break in u), higher degrees, knots
    // away from 0 and 1.
    expect_matches_occt(Surface(4, 5, {2, 2, 2, 2, 2, 2.5, 2.5, 2.5, 3.25, 4, 4, 4, 4, 4},
                                {-1, -1, -1, -1, -1, -1, 0, 1, 1, 1, 1, 1, 1}, random_net(9 * 7, 0.25, 4, 5)),
                        1e-11);
}

TEST(IgesBsplineSfcEval, DoublingWeightsChangesNothing)
{
    auto net = random_net(16, 0.5, 2, 3);
    Surface a(3, 3, kBezierKnots, kBezierKnots, net);
    for (auto& q : net)
        q[3] *= 2;
    Surface b(3, 3, kBezierKnots, kBezierKnots, net);
    double pa[3], pb[3], da[6], db[6], sa[9], sb[9];
    iges_bspline_sfc_eval(pa, &a.eval, da, sa, 0.3, 0.6);
    iges_bspline_sfc_eval(pb, &b.eval, db, sb, 0.3, 0.6);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(pa[c], pb[c], 1e-14);
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(da[c], db[c], 1e-13);
    for (int c = 0; c < 9; ++c)
        EXPECT_NEAR(sa[c], sb[c], 1e-12);
}

TEST(IgesBsplineSfcEval, ClosedDirectionShiftsOnlyBeyondTheEnd)
{
    // Degree 1 in u on the knots 0..5: the range is [S(1), S(4)] = [1, 4] and
    // control point i sits at u = i + 1.
    const std::vector<double> s = {0, 1, 2, 3, 4, 5};
    std::vector<std::array<double, 4>> net;
    for (int j = 0; j < 2; ++j)
        for (double x : {0.0, 1.0, 2.0, 0.0})
            net.push_back({x, static_cast<double>(j), x * x, 1});
    Surface sfc(1, 1, s, {0, 0, 1, 1}, net, 1);
    const double end = s[sfc.rec.K1 + 1];
    const Point at_end = sfc.at(end, 0.5);
    EXPECT_NEAR(at_end[0], 0.0, 1e-15); // the last span's end, not shifted to S(M1) = 1
    const Point beyond = sfc.at(end + 0.5, 0.5);
    const Point shifted = sfc.at(end + 0.5 - (end - s[1]), 0.5);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(beyond[c], shifted[c], 1e-15);
}

TEST(IgesBsplineSfcEval, WritesOnlyTheArraysAskedFor)
{
    Surface sfc(3, 3, kBezierKnots, kBezierKnots, random_net(16, 1, 1, 4));
    double p[3], d1[6], d2[9];
    std::fill(d2, d2 + 9, 42.0);
    iges_bspline_sfc_eval(p, &sfc.eval, d1, nullptr, 0.5, 0.5);
    std::fill(d1, d1 + 6, 42.0);
    iges_bspline_sfc_eval(p, &sfc.eval, nullptr, d2, 0.5, 0.5);
    for (double x : d1)
        EXPECT_EQ(x, 42.0);
    for (double x : d2)
        EXPECT_EQ(x, 42.0);
}

// Degrees beyond the stack arrays of basis values take one heap block.
TEST(IgesBsplineSfcEval, HighDegreeBezier)
{
    const int degree = 40;
    std::vector<double> knots(2 * degree + 2, 0.0);
    std::fill(knots.begin() + degree + 1, knots.end(), 1.0);
    std::vector<std::array<double, 4>> net((degree + 1) * 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i <= degree; ++i)
            net[i + j * (degree + 1)] = {static_cast<double>(i) / degree, static_cast<double>(j), 0, 1};
    Surface sfc(degree, 1, knots, {0, 0, 1, 1}, net);
    double p[3], d1[6];
    iges_bspline_sfc_eval(p, &sfc.eval, d1, nullptr, 0.3, 0.25);
    EXPECT_NEAR(p[0], 0.3, 1e-9); // linear precision of the Bernstein basis
    EXPECT_NEAR(p[1], 0.25, 1e-12);
    EXPECT_NEAR(d1[0], 1, 1e-7);
}
