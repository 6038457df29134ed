// Surfaces of the library next to the OCCT surfaces with the same points,
// for comparing point inversion and line intersection: a wavy bicubic
// B-spline record, a sphere, an offset sphere, an extruded cubic and a
// ruled surface.  Each case owns its record.
#pragma once

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "numerics/bspline_basis.h"
#include "numerics/bspline_sfc_eval.h"
#include "support/curve_surface_fixtures.h"
#include "support/occt_segments.h"
#include "support/surface_fixtures.h"

#include <GeomFill.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace inversion_surfaces
{
// A bicubic B-spline record on a 6 x 5 net over [0, 1]^2, kept with its
// basis tables.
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
        free_2d(reinterpret_cast<void**>(eval.basis_u));
        free_2d(reinterpret_cast<void**>(eval.basis_v));
    }
    Handle(Geom_Surface) occt() const
    {
        TColgp_Array2OfPnt poles(1, 6, 1, 5);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 6; ++i)
            {
                const double* c = &ctrl[4 * size_t(i + 6 * j)];
                poles(i + 1, j + 1) = gp_Pnt(c[0], c[1], c[2]);
            }
        TColStd_Array1OfReal uk(1, 4), vk(1, 3);
        TColStd_Array1OfInteger um(1, 4), vm(1, 3);
        const double ukv[4] = {0, 0.3, 0.7, 1}, vkv[3] = {0, 0.5, 1};
        const int umv[4] = {4, 1, 1, 4}, vmv[3] = {4, 1, 4};
        for (int i = 0; i < 4; ++i)
            uk(i + 1) = ukv[i], um(i + 1) = umv[i];
        for (int i = 0; i < 3; ++i)
            vk(i + 1) = vkv[i], vm(i + 1) = vmv[i];
        return new Geom_BSplineSurface(poles, uk, vk, um, vm, 3, 3);
    }
};

struct surface_case
{
    std::string name;
    const typed_data* ours;
    Handle(Geom_Surface) theirs;
    double size; // the surface's extent, the scale of the tolerances
    std::shared_ptr<void> keep;
};

inline std::shared_ptr<void> owned(sfcdata* s)
{
    return std::shared_ptr<void>(s, [](void* p) { sfcdata_free(static_cast<sfcdata*>(p)); });
}

// The extrusion's height lives in its body's second word.
inline void set_extrusion_height(sfcdata* s, double h)
{
    std::memcpy(&static_cast<extrusion_body*>(s->payload)->reserved, &h, sizeof h);
}

inline std::vector<surface_case> cases()
{
    using namespace curve_surface_fixtures;
    std::vector<surface_case> out;
    auto b = std::make_shared<bspline_record>();
    out.push_back({"B-spline", &b->ref, b->occt(), 4, b});

    sfcdata* sph = surface_fixtures::sphere(2);
    out.push_back({"sphere", surface_fixtures::ref(sph), new Geom_SphericalSurface(gp_Ax3(), 2), 4, owned(sph)});

    // The offset of the B-spline record, which stays the record's.
    sfcdata* off = sfcdata_new(SFC_OFFSET);
    static_cast<offset_body*>(off->payload)->base = b->ref;
    static_cast<offset_body*>(off->payload)->distance = 0.3;
    std::shared_ptr<void> keep_off(off, [b](void* p) {
        auto s = static_cast<sfcdata*>(p);
        static_cast<offset_body*>(s->payload)->base.payload = nullptr;
        sfcdata_free(s);
    });
    out.push_back({"offset B-spline", surface_fixtures::ref(off), new Geom_OffsetSurface(b->occt(), 0.3), 4, keep_off});

    cedge* spline = planar_spline();
    Handle(Geom_Curve) spline_occt = occt_segments::cedge_curve(spline);
    sfcdata* ext = extrusion(spline, 0, 0);
    set_extrusion_height(ext, 2);
    out.push_back({"extrusion", surface_fixtures::ref(ext), new Geom_SurfaceOfLinearExtrusion(spline_occt, gp::DZ()),
                   4, owned(ext)});

    const double c[3][4] = {{0.1, 0.2, 1, 0}, {0, -0.3, 0.5, 2}, {0.4, 0, 0, 1}};
    cedge* c1 = cubic(c);
    const double c2c[3][4] = {{0.1, 0.2, 1, 0.3}, {0, -0.2, 0.5, 2.4}, {0.3, 0, 0.2, 2}};
    cedge* c2 = cubic(c2c);
    Handle(Geom_Curve) o1 = occt_segments::cedge_curve(c1), o2 = occt_segments::cedge_curve(c2);
    sfcdata* rul = ruled(c1, c2, 1);
    out.push_back({"ruled", surface_fixtures::ref(rul), GeomFill::Surface(o1, o2), 4, owned(rul)});
    return out;
}
} // namespace inversion_surfaces
