// Surfaces of the library next to the OCCT surfaces with the same points,
// for comparing point inversion and line intersection: a wavy bicubic
// B-spline record, a sphere, an offset sphere, an extruded cubic and a
// ruled surface.  Each case owns its record.
#pragma once

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "support/wavy_bspline.h"
#include "support/curve_surface_fixtures.h"
#include "support/occt_segments.h"
#include "support/surface_fixtures.h"

#include <GeomFill.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace inversion_surfaces
{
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
