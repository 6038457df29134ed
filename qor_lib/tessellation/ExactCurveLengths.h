#pragma once

// Lengths along a curve made only of spans whose length has a closed form:
// straight segments traced at constant speed and circular arcs in rational
// quadratic form. For such curves the division into pieces of equal length needs
// no polyline of the curve: each division parameter comes straight from the
// length at which it lies.

#include "platform/kernel/IwBase.h"

#include <cstdint>
#include <vector>

class IwBSplineCurve;
struct RationalBezier;

class ExactCurveLengths
{
public:
    // False (and no lengths) when a span of the curve is neither kind.
    bool Build(IwBSplineCurve* curve);

    double TotalLength() const { return totalLength; }
    // The angle the tangent turns along the curve when its spans are arcs of
    // one circle (one plane, one radius, one turning sense, no kinks); 0 for any
    // other curve. Pieces of length L then turn by exactly L / radius.
    double CircleTurning() const { return circleTurning; }

    // Empties params, then n + 1 parameters cutting the curve into n pieces of
    // equal length, exactly the interval's ends at the ends; false when n is 0
    // or the total length is 0.
    bool Divide(uint32_t n, std::vector<double>& params) const;

    // One span of the curve: its parameters, the length up to its start and its
    // own, and for an arc the half of its turning angle and the weight ratio
    // sqrt(w2 / w0) that relates its parameter to the arc's symmetric form.
    struct Span
    {
        double t0 = 0, t1 = 0;
        double start = 0, length = 0;
        bool arc = false;
        double halfAngle = 0;
        double weightRatio = 1;
    };
    // The span for a Bezier piece over [t0, t1]; false when it is neither kind.
    static bool MakeSpan(const RationalBezier& piece, double t0, double t1, Span& span);
    // The parameter at which the length from the span's start is `length`.
    static double ParameterAt(const Span& span, double length);

private:
    IwExtent1d interval{};
    double totalLength = 0;
    double circleTurning = 0;
    std::vector<Span> spans;
};
