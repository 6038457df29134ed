#pragma once

// The parametric tolerance to hand OCCT's Segment and knot insertion for a B-spline: OCCT's default,
// unless two of the knots lie closer than that (nets read from files may have them). OCCT then counts
// the new poles with those knots taken as one and writes them with the knots apart, past its arrays,
// and throws out of the middle of its knot insertion, leaking what that had allocated. Within a quarter
// of the closest gap no two knots are taken as one, and a value that near a knot is still taken as that knot.

#include <TColStd_Array1OfReal.hxx>

double KnotTolerance(const TColStd_Array1OfReal& knots);
