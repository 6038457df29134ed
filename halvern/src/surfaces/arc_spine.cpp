/*
 * Builds a circular arc from the ends of two strips. Each end yields a plane, the two planes meet
 * in the axis, and the start of ss0 fixes the centre and radius. The arc is first made in a flat
 * frame about the origin, then moved into space by one affine map. Each failure after the arc
 * exists frees it before returning null.
 */
#include "surfaces/arc_spine.h"

#include "curves/cedge.h"
#include "curves/cedge_closed.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_reverse.h"
#include "curves/cedge_tangent.h"
#include "curves/cedge_transform.h"
#include "curves/circle_arcs.h"
#include "runtime/diag.h"
#include "surfaces/strip_normal.h"

#include <cmath>

namespace
{
constexpr const char* name = "circular_arc_spine_for_lofted_surface";

point3 vec(const double* d)
{
    return {d[0], d[1], d[2]};
}

point3 strip_normal_at(const cedge* c, const cedge_point_rec& pos)
{
    double n[3];
    surface_strip_normal(n, c, pos);
    return vec(n);
}

double distance_from_line(point3 q, point3 a, point3 d)
{
    const point3 aq = point3_sub(q, a);
    const double dd = point3_dot(d, d);
    // A zero direction has no line, so the foot stays at a and the result is the plain distance
    // from q to a.
    const point3 foot = dd > 0 ? point3_scale(point3_dot(aq, d) / dd, d) : point3{0, 0, 0};
    return point3_norm(point3_sub(aq, foot));
}

// The plane through the chord Pa Pb and the offset point of the normal
// that leaves the chord line the most; false when neither leaves it.
bool end_plane(plane3* out, point3 Pa, point3 Pb, point3 Na, point3 Nb, double g, double tol)
{
    const point3 D = point3_sub(Pb, Pa);
    const point3 Qa = point3_add(Pa, point3_scale(g, Na)), Qb = point3_add(Pb, point3_scale(g, Nb));
    const double da = distance_from_line(Qa, Pa, D), db = distance_from_line(Qb, Pa, D);
    // When the chord's ends coincide, g is 0, both offset points stay on Pa and no plane is
    // formed.
    if (da < tol && db < tol)
        return false;
    // Taking the offset point farther from the chord keeps the cross product well away from zero.
    const point3 n = point3_normalize(point3_cross(D, point3_sub(da > db ? Qa : Qb, Pa)));
    *out = {n, -point3_dot(n, Pa)};
    return true;
}
} // namespace

cedge* circular_arc_spine_for_lofted_surface(cedge* ss0, cedge* ss1)
{
    if (!ss0 || !ss1 || cedge_is_closed(ss0))
        return nullptr;
    const point3 S0 = cedge_start_point(ss0), S1 = cedge_start_point(ss1);
    const point3 E0 = cedge_end_point(ss0), E1 = cedge_end_point(ss1);
    const double gs = point3_distance(S0, S1), ge = point3_distance(E0, E1);
    const double tol = 1e-9 * std::fmax(gs, 1.0);
    const point3 Ns0 = strip_normal_at(ss0, cedge_start_pt(ss0)), Ns1 = strip_normal_at(ss1, cedge_start_pt(ss1));
    const point3 Ne0 = strip_normal_at(ss0, cedge_end_pt(ss0)), Ne1 = strip_normal_at(ss1, cedge_end_pt(ss1));

    plane3 start, end;
    if (!end_plane(&start, S0, S1, Ns0, Ns1, gs, tol) || !end_plane(&end, E0, E1, Ne0, Ne1, ge, tol))
    {
        print_warning("%s(): can't compute plane at start of surface strips\n", name);
        return nullptr;
    }
    point3 L0, L1;
    if (plane_plane_intersect(&L0, &L1, 1, start, end) != 0)
    {
        print_warning("%s(): can't compute z axis of spine coord system\n", name);
        return nullptr;
    }
    const point3 axis = point3_sub(L1, L0);
    const point3 z = point3_normalize(axis);
    // Foot of the perpendicular from S0 to the axis, so R is square to the axis and the arc's
    // plane passes through S0.
    const double lambda = point3_dot(point3_sub(S0, L0), axis) / point3_dot(axis, axis);
    const point3 C = point3_add(L0, point3_scale(lambda, axis));
    const point3 R = point3_sub(S0, C);
    const double r = point3_norm(R);
    // Written as a negation so that a NaN radius is refused along with zero.
    if (!(r > 0))
        return nullptr;

    // The arc's end radius: in the end plane, across the axis, on the side
    // of the end chord's midpoint.
    const point3 w = point3_cross(z, end.n);
    const point3 Me = point3_lerp(E0, E1, 0.5);
    const double mu = point3_dot(point3_sub(Me, C), w) / point3_dot(w, w);
    // The axis lies in the end plane, so w is a unit vector in that plane and W has length r; the
    // sign of mu only picks the side.
    const point3 W = point3_scale(mu >= 0 ? r : -r, w);

    mat3 f;
    frame_from_axis(&f, z.x, z.y, z.z);
    const point3 f0{f.m[0], f.m[3], f.m[6]}, f1{f.m[1], f.m[4], f.m[7]};
    // Turns the frame's first two axes about z until x points from C to S0, which puts the arc's
    // start at (r, 0).
    const double rc = point3_dot(R, f0), rs = point3_dot(R, f1), len = std::hypot(rc, rs);
    const double c = rc / len, s = rs / len;
    const point3 x = point3_add(point3_scale(c, f0), point3_scale(s, f1));
    const point3 y = point3_add(point3_scale(-s, f0), point3_scale(c, f1));
    const double from[2] = {r, 0}, to[2] = {point3_dot(W, x), point3_dot(W, y)};

    // The arc turns the way strip 0 starts.
    cedge_point_rec at = cedge_start5(ss0);
    at.deriv_flag = 0;
    double t0[3];
    cedge_tangent(t0, ss0, at);
    cedge* arc = nullptr;
    if (point3_dot(vec(t0), y) >= 0)
        arc = arc_cedge_from_points(from, to);
    else if ((arc = arc_cedge_from_points(to, from)) && cedge_reverse(arc) != 0)
    {
        cedge_free(arc);
        return nullptr;
    }
    if (!arc)
        return nullptr;
    // The three axes followed by the origin: the local point (r, 0, 0) lands on C + r x, which is
    // S0.
    const double m[12] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z, C.x, C.y, C.z};
    if (cedge_transform(arc, m) != 0)
    {
        cedge_free(arc);
        return nullptr;
    }
    return arc;
}
