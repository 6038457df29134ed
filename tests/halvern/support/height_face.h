// A one-face mesh over a height-polynomial surface whose face is a
// rectangle of the parameter plane, its sides on the surface.
#pragma once

#include "curves/cedge.h"
#include "curves/cedge_hermite.h"
#include "curves/one_face_mesh.h"
#include "curves/typed_data.h"
#include "support/curve_surface_fixtures.h"

#include <memory>

namespace height_face_fixture
{
// coeffs: a bipoly, taken over; the face is [u0, u1] x [v0, v1].
inline tri_mesh* height_face(double* coeffs, const double* frame, double u0, double u1, double v0, double v1)
{
    std::unique_ptr<sfcdata, void (*)(sfcdata*)> s(curve_surface_fixtures::height_poly(coeffs, frame),
                                                   sfcdata_free);
    const double c[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    cedge* sides[4];
    for (int k = 0; k < 4; ++k)
    {
        const double p[3] = {c[k][0], c[k][1], 0}, q[3] = {c[(k + 1) % 4][0], c[(k + 1) % 4][1], 0};
        sides[k] = curve_surface_fixtures::on_surface(cedge_line(p, q), s.get());
    }
    tri_mesh* m = single_face_tmesh_new(SFC_HEIGHT_POLY, s->payload, sides);
    for (cedge* side : sides)
        cedge_free(side);
    return m;
}
} // namespace height_face_fixture
