// A wavy bicubic B-spline record (code 10) on a 6 x 5 net over [0, 1]^2,
// kept with its basis tables, and the OCCT surface with the same points.
#pragma once

#include "curves/typed_data.h"
#include "numerics/bspline_basis.h"
#include "numerics/bspline_sfc_eval.h"
#include "runtime/alloc.h"

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <vector>

namespace inversion_surfaces
{
// Holds one B-spline surface in two forms, so that results on the record can be compared with
// OCCT's. The members form a chain: ref points to eval, eval to rec, and rec into the vectors. An
// instance therefore has to be used in place, with its vectors left unresized.
struct bspline_record
{
    std::vector<double> s, t, ctrl;
    iges_bspline_sfc rec{};
    bspline_sfc_eval eval{};
    typed_data ref{};
    bspline_record()
    {
        s = {0, 0, 0, 0, 0.3, 0.7, 1, 1, 1, 1};
        t = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 6; ++i)
                ctrl.insert(ctrl.end(), {i * 0.8, j * 0.9, 0.6 * std::sin(1.3 * i + 0.7 * j), 1.0});
        // K1 and K2 are the highest point indices, one less than the net's 6 and 5; each knot
        // vector has K + M + 2 entries, 10 and 9 here.
        rec.K1 = 5;
        rec.K2 = 4;
        rec.M1 = rec.M2 = 3;
        rec.PROP3 = 1;
        rec.S = s.data();
        rec.T = t.data();
        rec.ctrl = reinterpret_cast<double(*)[4]>(ctrl.data());
        eval = {&rec, nubs_basis_all(3, s.data(), int(s.size()), nubs_basis_shifted),
                nubs_basis_all(3, t.data(), int(t.size()), nubs_basis_shifted)};
        ref = {10, &eval};
    }
    ~bspline_record()
    {
        // Only the basis tables need freeing by hand; the vectors release the knots and points.
        free_2d(reinterpret_cast<void**>(eval.basis_u));
        free_2d(reinterpret_cast<void**>(eval.basis_v));
    }
    Handle(Geom_Surface) occt() const
    {
        TColgp_Array2OfPnt poles(1, 6, 1, 5);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 6; ++i)
            {
                // i runs fastest with four doubles a point, so point (2, 1) starts at 4 * 8 = 32.
                const double* c = &ctrl[4 * size_t(i + 6 * j)];
                poles(i + 1, j + 1) = gp_Pnt(c[0], c[1], c[2]);
            }
        TColStd_Array1OfReal uk(1, 4), vk(1, 3);
        TColStd_Array1OfInteger um(1, 4), vm(1, 3);
        // OCCT takes distinct knots with multiplicities, which must expand to s and t: 4 + 1 + 1 +
        // 4 = 10 and 4 + 1 + 4 = 9.
        const double ukv[4] = {0, 0.3, 0.7, 1}, vkv[3] = {0, 0.5, 1};
        const int umv[4] = {4, 1, 1, 4}, vmv[3] = {4, 1, 4};
        for (int i = 0; i < 4; ++i)
            uk(i + 1) = ukv[i], um(i + 1) = umv[i];
        for (int i = 0; i < 3; ++i)
            vk(i + 1) = vkv[i], vm(i + 1) = vmv[i];
        return new Geom_BSplineSurface(poles, uk, vk, um, vm, 3, 3);
    }
};

} // namespace inversion_surfaces
