#pragma once

// A derivative-free search for one parameter on each of several curves that minimizes an error measure the
// caller supplies (circles tangent to curves, shapes spaced along curves).  Each parameter is first
// bracketed around its start value, then the brackets are halved a fixed number of times; the cost is fixed
// by the search's constants and it never loops without end.  Runs on the calling thread, which also calls
// the measure.

#include <vector>

class IwBSplineCurve;

// The caller's error measure.  Both operations get the caller's curves and one parameter per curve, always
// within the curve's own interval (the search moves a periodic curve's parameter on across its seam and
// brings it back into the interval before the curve is evaluated).
class ICurveIterationFunc
{
public:
    // The value to be minimized.
    virtual double Evaluate(const std::vector<IwBSplineCurve*>& curves,
                            const std::vector<double>& parameters) = 0;
    // Whether the parameters are an acceptable solution.
    virtual bool IsFinished(const std::vector<IwBSplineCurve*>& curves,
                            const std::vector<double>& parameters) = 0;

protected:
    ~ICurveIterationFunc() = default;
};

// True, with the solved parameters written to `parameters`, when the measure accepts them; false with the
// parameters untouched otherwise (also when the counts differ).  A solved parameter of a periodic curve
// lies within the curve's own interval, also when the search reached it across the seam.
bool IterativeCurveSolve(const std::vector<IwBSplineCurve*>& curves, std::vector<double>& parameters,
                         ICurveIterationFunc& measure);
