#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "runtime/alloc.h"
#include "numerics/bspline_basis.h"
#include "numerics/bspline_sfc_eval.h"

namespace
{

using Point = std::array<double, 3>;

// Independent oracle: de Casteljau on the rows, then on the column.
Point de_casteljau(std::vector<Point> p, double t)
{
    for (size_t n = p.size(); n > 1; --n)
        for (size_t i = 0; i + 1 < n; ++i)
            for (int c = 0; c < 3; ++c)
                p[i][c] = (1 - t) * p[i][c] + t * p[i + 1][c];
    return p[0];
}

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

TEST(IgesBsplineSfcEval, BicubicBezierMatchesDeCasteljau)
{
    Surface sfc(3, 3, kBezierKnots, kBezierKnots, random_net(16, 1, 1, 1));
    for (double u : {0.0, 0.25, 0.5, 0.9, 1.0})
        for (double v : {0.0, 0.5, 0.7, 1.0})
        {
            std::vector<Point> column;
            for (int j = 0; j < 4; ++j)
            {
                std::vector<Point> row;
                for (int i = 0; i < 4; ++i)
                {
                    const auto& c = sfc.ctrl[i + 4 * j];
                    row.push_back({c[0], c[1], c[2]});
                }
                column.push_back(de_casteljau(row, u));
            }
            const Point ref = de_casteljau(column, v);
            const Point p = sfc.at(u, v);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], ref[c], 1e-14) << u << " " << v;
        }
}

TEST(IgesBsplineSfcEval, DerivativesMatchDifferences)
{
    Surface sfc(3, 2, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, random_net(20, 0.5, 2, 2));
    const double h = 1e-5;
    for (double u : {0.1, 0.45, 0.8})
        for (double v : {0.2, 0.6})
        {
            double p[3], d1[6], d2[9];
            iges_bspline_sfc_eval(p, &sfc.eval, d1, d2, u, v);
            const Point pu = sfc.at(u + h, v), mu = sfc.at(u - h, v), pv = sfc.at(u, v + h),
                        mv = sfc.at(u, v - h);
            const Point pp = sfc.at(u + h, v + h), pm = sfc.at(u + h, v - h), mp = sfc.at(u - h, v + h),
                        mm = sfc.at(u - h, v - h);
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_NEAR(d1[c], (pu[c] - mu[c]) / (2 * h), 1e-7);
                EXPECT_NEAR(d1[3 + c], (pv[c] - mv[c]) / (2 * h), 1e-7);
                EXPECT_NEAR(d2[c], (pu[c] - 2 * p[c] + mu[c]) / (h * h), 1e-3);
                EXPECT_NEAR(d2[3 + c], (pp[c] - pm[c] - mp[c] + mm[c]) / (4 * h * h), 1e-4);
                EXPECT_NEAR(d2[6 + c], (pv[c] - 2 * p[c] + mv[c]) / (h * h), 1e-3);
            }
        }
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
