/*
 * Evaluates three surfaces swept from curves: an extrusion along local z, a revolution about local
 * x and a ruled surface between two curves. The point functions scale (u, v) to the curve's own
 * variable, take the curve's point and derivatives there, apply the chain rule and finish in
 * frame_place. The two partials functions fill a list of 14 vectors up to order 4 in local
 * coordinates, without the frame. On failure the point functions give the infinite point before d1
 * or d2 is written.
 */
#include "surfaces/curve_surfaces.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_closed.h"
#include "surfaces/boundary_point.h"
#include "surfaces/surface_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
void set_infinite(double out[3])
{
    out[0] = out[1] = out[2] = std::numeric_limits<double>::infinity();
}

void put(double* d, point3 v)
{
    d[0] = v.x, d[1] = v.y, d[2] = v.z;
}

// x brought into [0, period) by whole periods.
double wrapped(double x, double period)
{
    // fmod keeps the sign of x: for x = -1 and period 4 it returns -1, which the next line lifts
    // to 3.
    const double r = std::fmod(x, period);
    return r < 0 ? r + period : r;
}
} // namespace

void extrusion_surface_point(double out[3], const extrusion_body* body, double* d1, double* d2,
                             int apply_frame, double u, double v)
{
    // With swap 1 the roles of the parameters change: v runs along the curve and u is the height.
    // The derivative slots below are swapped to match.
    const double a = body->swap == 1 ? v : u, h = body->swap == 1 ? u : v;
    cedge* curve = body->curve;
    if (!curve)
    {
        set_infinite(out);
        return;
    }
    // The curve is read at a / L, so each differentiation in a brings a factor 1 / L. With L = 10
    // a second derivative of 200 in the curve's variable becomes 2.
    const double L = cedge_arclength(curve);
    point3 P;
    double c1[3], c2[3];
    if (!boundary_point_derivs(curve, body->mode, a / L, &P, d1 ? c1 : nullptr, d1 && d2 ? c2 : nullptr))
    {
        set_infinite(out);
        return;
    }
    if (d1)
    {
        // The point ignores the curve's z, and so do its derivatives.
        const point3 along{c1[0] / L, c1[1] / L, 0}, up{0, 0, 1};
        put(d1, body->swap == 1 ? up : along);
        put(d1 + 3, body->swap == 1 ? along : up);
        if (d2)
        {
            const point3 bend{c2[0] / (L * L), c2[1] / (L * L), 0}, zero{0, 0, 0};
            put(d2, body->swap == 1 ? zero : bend);
            // The curve term and the height term depend on different parameters, so the mixed
            // partial is zero.
            put(d2 + 3, zero);
            put(d2 + 6, body->swap == 1 ? bend : zero);
        }
    }
    frame_place(body->frame, apply_frame, {P.x, P.y, h}, out, d1, d2);
}

bool extrusion_partials(const extrusion_body* body, int n, double out[42], double u, double v)
{
    const double a = body->swap == 1 ? v : u;
    cedge* curve = body->curve;
    point3 P;
    cedge_point_rec at;
    if (!curve || n < 1 || n > 4)
        return false;
    const double L = cedge_arclength(curve);
    if (!boundary_position(curve, body->mode, a / L, &P, &at))
        return false;
    // Mixed partials and height partials above order 1 are zero, so clearing the list settles them
    // and the code below writes just the others.
    std::fill(out, out + 42, 0.0);
    double d[12];
    boundary_derivs_n(curve, at, n, d);
    double f = 1;
    for (int k = 1; k <= n; ++k)
    {
        f /= L;
        const int o = k * (k + 1) / 2 - 1; // slot of (k, 0); (0, k) is o + k
        // For k = 2 the slot o is 2, so S_uu goes to slot 2, or with swap S_vv to slot 4.
        put(out + 3 * (body->swap == 1 ? o + k : o), {f * d[3 * k - 3], f * d[3 * k - 2], 0});
    }
    put(out + 3 * (body->swap == 1 ? 0 : 1), {0, 0, 1});
    return true;
}

void revolution_surface_point(double out[3], const revolution_body* body, double* d1, double* d2,
                              int apply_frame, double u, double v)
{
    cedge* profile = body->profile;
    // Written as !(x > 0) so that a NaN period is refused as well as zero or a negative one.
    if (!profile || !(body->u_period > 0) || !(body->v_period > 0))
    {
        set_infinite(out);
        return;
    }
    u = wrapped(u, body->u_period);
    // Only a closed profile repeats in v; on an open one v goes on unwrapped, and a value the
    // profile cannot place gives the infinite point.
    if (cedge_is_closed(profile))
        v = wrapped(v, body->v_period);
    // One u_period is a full turn: with a period of 4, u = 1 gives a quarter turn and takes the
    // profile point (X, Y) to (X, 0, Y).
    const double omega = 2 * std::numbers::pi / body->u_period, theta = u * omega;
    const double c = std::cos(theta), s = std::sin(theta);
    // v / v_period is the profile's normalised parameter, whatever range its
    // segments carry, so that the point and its v-derivatives agree.
    point3 P;
    double t1[3], t2[3];
    if (!boundary_point_derivs(profile, 1, v / body->v_period, &P, d1 ? t1 : nullptr, d1 && d2 ? t2 : nullptr))
    {
        set_infinite(out);
        return;
    }
    const double X = P.x, Y = P.y;
    if (d1)
    {
        const double k = 1 / body->v_period;
        const double Xv = k * t1[0], Yv = k * t1[1];
        put(d1, {0, -omega * Y * s, omega * Y * c});
        put(d1 + 3, {Xv, Yv * c, Yv * s});
        if (d2)
        {
            put(d2, {0, -omega * omega * Y * c, -omega * omega * Y * s});
            put(d2 + 3, {0, -omega * Yv * s, omega * Yv * c});
            put(d2 + 6, {k * k * t2[0], k * k * t2[1] * c, k * k * t2[1] * s});
        }
    }
    frame_place(body->frame, apply_frame, {X, Y * c, Y * s}, out, d1, d2);
}

void ruled_surface_point(double out[3], const ruled_body* body, double* d1, double* d2, int apply_frame,
                         double u, double v)
{
    // Both curves differentiated in u itself (the normalised variable), so
    // that S_u is the derivative of the point.
    point3 P1, P2;
    double t1[3], t2[3], c1[3], c2[3];
    double *first1 = d1 ? t1 : nullptr, *first2 = d1 ? t2 : nullptr;
    if (!body->curve1 || !body->curve2 ||
        !boundary_point_derivs(body->curve1, body->mode, u, &P1, first1, d1 && d2 ? c1 : nullptr) ||
        !boundary_point_derivs(body->curve2, body->mode, u, &P2, first2, d1 && d2 ? c2 : nullptr))
    {
        set_infinite(out);
        return;
    }
    const point3 P = point3_lerp(P1, P2, v);
    if (d1)
    {
        const double chord[3] = {P2.x - P1.x, P2.y - P1.y, P2.z - P1.z};
        for (int k = 0; k < 3; ++k)
        {
            d1[k] = (1 - v) * t1[k] + v * t2[k];
            d1[3 + k] = chord[k];
            if (d2)
            {
                d2[k] = (1 - v) * c1[k] + v * c2[k];
                d2[3 + k] = t2[k] - t1[k];
                // The point is linear in v, so S_vv is zero and S_uv is the difference of the two
                // tangents.
                d2[6 + k] = 0;
            }
        }
    }
    frame_place(body->frame, apply_frame, P, out, d1, d2);
}

bool ruled_partials(const ruled_body* body, int n, double out[42], double u, double v)
{
    point3 P1, P2;
    cedge_point_rec at1, at2;
    if (!body->curve1 || !body->curve2 || n < 1 || n > 4 ||
        !boundary_position(body->curve1, body->mode, u, &P1, &at1) ||
        !boundary_position(body->curve2, body->mode, u, &P2, &at2))
        return false;
    // Partials of order two or more in v stay at this zero, because v enters linearly.
    std::fill(out, out + 42, 0.0);
    double c1[12], c2[12];
    boundary_derivs_n(body->curve1, at1, n, c1);
    boundary_derivs_n(body->curve2, at2, n, c2);
    put(out + 3, point3_sub(P2, P1));
    for (int k = 1; k <= n; ++k)
    {
        const int o = k * (k + 1) / 2 - 1; // slot of (k, 0); (k - 1, 1) follows it
        for (int c = 0; c < 3; ++c)
        {
            const double a = c1[3 * k - 3 + c], b = c2[3 * k - 3 + c];
            out[3 * o + c] = (1 - v) * a + v * b;
            // For k = 1, o is 0 and S_uv lands in slot 3. The guard also keeps the write inside
            // the list: k = 4 would address slot 15, and the last one is 13.
            if (k < n)
                out[3 * (o + k + 2) + c] = b - a; // (k, 1), one order up
        }
    }
    return true;
}
