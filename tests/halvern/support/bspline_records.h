// B-spline records of the conversion read two ways: by the library's own
// evaluation and as OCCT surfaces.
#pragma once

#include "halvern.h"
#include "numerics/bspline_basis.h"
#include "numerics/bspline_sfc_eval.h"
#include "runtime/alloc.h"

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <array>
#include <utility>
#include <vector>

// The library's own evaluation of a record.
struct record_eval
{
    bspline_sfc_eval e{};
    explicit record_eval(const iges_bspline_sfc& s)
    {
        // The record is borrowed, not copied, so it must outlive this object. The cast only
        // satisfies the pointer's type.
        e.sfc = const_cast<iges_bspline_sfc*>(&s);
        // The knot count is poles plus degree plus one, with K1 + 1 poles of degree M1: K1 = 3 and
        // M1 = 3 give 8.
        e.basis_u = nubs_basis_all(s.M1, s.S, s.K1 + s.M1 + 2, nubs_basis_shifted);
        e.basis_v = nubs_basis_all(s.M2, s.T, s.K2 + s.M2 + 2, nubs_basis_shifted);
    }
    ~record_eval()
    {
        free_2d(reinterpret_cast<void**>(e.basis_u));
        free_2d(reinterpret_cast<void**>(e.basis_v));
    }
    std::array<double, 3> at(double u, double v, std::array<double, 3>* n = nullptr) const
    {
        std::array<double, 3> p;
        double d1[6];
        iges_bspline_sfc_eval(p.data(), &e, d1, nullptr, u, v);
        // The cross product of the two first derivatives, three doubles each in d1. It is not
        // scaled to unit length.
        if (n)
            *n = {d1[1] * d1[5] - d1[2] * d1[4], d1[2] * d1[3] - d1[0] * d1[5], d1[0] * d1[4] - d1[1] * d1[3]};
        return p;
    }
};

// The record as an OCCT surface.
inline opencascade::handle<Geom_BSplineSurface> occt_surface(const iges_bspline_sfc& s)
{
    // Distinct knots with multiplicities; a periodic direction keeps its
    // distinct poles (one period) and the knots of one period.
    const auto knots = [](const double* flat, int n, bool periodic, int period)
    {
        std::vector<double> k;
        std::vector<int> m;
        // Runs of exactly equal knots collapse: 0 0 0 0 1 1 1 1 becomes knots 0, 1 with
        // multiplicities 4, 4.
        for (int i = 0; i < (periodic ? period + 1 : n); ++i)
            if (!k.empty() && k.back() == flat[i])
                ++m.back();
            else
            {
                k.push_back(flat[i]);
                m.push_back(1);
            }
        // OCCT arrays are given bounds starting at 1 here, hence the + 1 on each index below.
        TColStd_Array1OfReal ka(1, int(k.size()));
        TColStd_Array1OfInteger ma(1, int(m.size()));
        for (size_t i = 0; i < k.size(); ++i)
        {
            ka(int(i) + 1) = k[i];
            ma(int(i) + 1) = m[i];
        }
        return std::pair{ka, ma};
    };
    const bool pu = s.PROP4 != 0, pv = s.PROP5 != 0;
    // A periodic direction repeats its first M1 poles at the end: K1 = 6 and M1 = 3 leave 4
    // distinct ones.
    const int nu = pu ? s.K1 + 1 - s.M1 : s.K1 + 1, nv = pv ? s.K2 + 1 - s.M2 : s.K2 + 1;
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
        {
            // The row length stays K1 + 1 even when fewer poles are used: in that example the
            // second row starts at 7, not 4.
            const double* c = s.ctrl[size_t(i) + size_t(s.K1 + 1) * size_t(j)];
            poles(i + 1, j + 1) = gp_Pnt(c[0], c[1], c[2]);
        }
    const auto [uk, um] = knots(s.S, s.K1 + s.M1 + 2, pu, nu);
    const auto [vk, vm] = knots(s.T, s.K2 + s.M2 + 2, pv, nv);
    return new Geom_BSplineSurface(poles, uk, vk, um, vm, s.M1, s.M2, pu, pv);
}
