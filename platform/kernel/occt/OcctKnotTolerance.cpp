/*
 * Starts from OCCT's default of 1e-9 and lowers it to a quarter of the narrowest gap: a gap of
 * 1e-10 gives 2.5e-11.
 */
#include "platform/kernel/occt/OcctKnotTolerance.h"

#include <Precision.hxx>

#include <algorithm>

double KnotTolerance(const TColStd_Array1OfReal& knots)
{
    double tolerance = Precision::PConfusion();
    for (int i = knots.Lower(); i < knots.Upper(); ++i)
        tolerance = std::min(tolerance, 0.25 * (knots(i + 1) - knots(i)));
    return tolerance;
}
