#pragma once

// Whether a kernel curve is, within a tolerance, a straight line or a circle or circular arc.  The curve
// is measured at the points of CurveSampleParameters, so deviations between them can pass unnoticed; the
// tolerances used here are far below what a drawn curve would show.

#include "runtime/ParamPlane.h"

#include <optional>
#include <vector>

class IwCurve;

// The curve's points at CurveSampleParameters, each evaluated when a test first asks for it: a curve that is
// neither line nor arc shows it within a few points, and only a line or an arc is read at every one. Points
// that do not evaluate, or fewer than three, pass neither test, as if none did.
class CurveSamples
{
public:
    explicit CurveSamples(const IwCurve* curve);

    // How many points there are; 0 when there are fewer than three or one has failed to evaluate.
    size_t Count() const { return m_failed || m_parameters.size() < 3 ? 0 : m_parameters.size(); }
    // The point of index i < Count(); false when it does not evaluate (Count() is 0 from then on).
    bool Point(size_t i, BasePoint3D<double>& point);

private:
    const IwCurve* m_curve;
    std::vector<double> m_parameters;
    std::vector<std::optional<BasePoint3D<double>>> m_points;
    bool m_failed = false;
};

// Every sample within tolerance of the chord from the start to the end point, and moving forward along it;
// false when the chord is not longer than the tolerance.
bool IsCurveLine(CurveSamples& samples, double tolerance);
// Every sample within tolerance of one circle (distance from the centre and from its plane); the curve's
// start tangent is read too.  frame gets its origin at the centre, x towards the start point and z such that
// the curve leaves the start counter-clockwise; radius the circle's radius.
bool IsCurveArc(const IwCurve* curve, CurveSamples& samples, double tolerance, BaseParamPlane<double>& frame,
                double& radius);
// The centre of the circle through three points; false when they are (nearly) collinear.
bool CircleCentreFrom3Points(const BasePoint3D<double>& a, const BasePoint3D<double>& b,
                             const BasePoint3D<double>& c, BasePoint3D<double>& centre);
