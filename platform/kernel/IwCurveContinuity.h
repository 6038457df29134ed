#pragma once

// How smoothly a B-spline curve runs through each of its knots.

#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwTArray.h"

class IwBSplineCurve;

// The classes, each including those above it: a gap, a corner (position only), tangent direction only,
// first derivative, second derivative and better.
enum IwContinuityType
{
    IW_CT_GAP = 0,
    IW_CT_C0 = 1,
    IW_CT_G1 = 2,
    IW_CT_C1 = 3,
    IW_CT_C2 = 4,
};

// The distinct knots of the curve's B-spline form, in order, and the class at each (the end knots as C2),
// comparing the derivatives from both sides: positions within 1e-10 of the curve's size, tangent
// directions within one degree, derivatives within 1e-9 relative.
IwStatus IwGetKnotContinuity(const IwBSplineCurve& curve, IwTArray<double>& knots,
                             IwTArray<IwContinuityType>& classes);
