// Curved edges of straight, polynomial and rational segments as the exact
// OCCT curves, for the tests that compare surfaces made from curves.
#pragma once

#include "curves/cedge.h"
#include "support/occt_curves.h"

#include <Geom_BezierCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <cmath>
#include <vector>

namespace occt_segments
{
inline double choose(int n, int k)
{
    double c = 1;
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}

// Bezier coefficients of a power-basis polynomial of degree d stored
// highest power first.
inline std::vector<double> bezier_of(const double* power, int d)
{
    std::vector<double> b(d + 1, 0.0);
    for (int k = 0; k <= d; ++k)
        for (int i = 0; i <= k; ++i)
            b[k] += choose(k, i) / choose(d, i) * power[d - i];
    return b;
}

// One segment (LIN, PPOLY or RAT, no pre-map or surface) as OCCT's curve
// over the same parameter.
inline Handle(Geom_BoundedCurve) segment_curve(const cedge& s)
{
    const double* m = s.xform;
    auto mapped = [&](double x, double y, double z)
    {
        if (!m)
            return gp_Pnt(x, y, z);
        return gp_Pnt(m[0] * x + m[3] * y + m[6] * z + m[9], m[1] * x + m[4] * y + m[7] * z + m[10],
                      m[2] * x + m[5] * y + m[8] * z + m[11]);
    };
    if (s.type == SEG_LIN)
    {
        TColgp_Array1OfPnt poles(1, 2);
        poles(1) = mapped(s.p0[0], s.p0[1], s.p0[2]);
        poles(2) = mapped(s.p1[0], s.p1[1], s.p1[2]);
        return new Geom_BezierCurve(poles);
    }
    const int n = s.n, d = n - 1;
    const auto* c = static_cast<const double*>(s.data);
    const bool rational = s.type == SEG_RAT;
    std::vector<double> b[4];
    for (int k = 0; k < (rational ? 4 : 3); ++k)
        b[k] = bezier_of(c + k * n, d);
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i)
    {
        const double w = rational ? b[3][i] : 1;
        poles(i + 1) = mapped(b[0][i] / w, b[1][i] / w, b[2][i] / w);
        weights(i + 1) = w;
    }
    Handle(Geom_BezierCurve) bez = rational ? new Geom_BezierCurve(poles, weights) : new Geom_BezierCurve(poles);
    if (s.t_start != s.t_end)
        return new Geom_TrimmedCurve(bez, s.t_start, s.t_end);
    return bez;
}

// A one-segment cedge as its own OCCT curve, or a chain joined into one
// B-spline (whose parameter then differs from the cedge's).
inline Handle(Geom_BoundedCurve) cedge_curve(const cedge* c)
{
    if (c->last == 0)
        return segment_curve(*c);
    std::vector<Handle(Geom_BoundedCurve)> pieces;
    for (int i = 0; i <= c->last; ++i)
        pieces.push_back(segment_curve(c[i]));
    return occt_curves::joined(pieces);
}
} // namespace occt_segments
