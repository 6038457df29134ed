#pragma once

// One parameter direction of a kept B-spline span form (OCCT's BSplCLib_Cache for curves,
// BSplSLib_Cache for surfaces): which span the form stands for, located as the form locates
// it, and the open interval of parameters inside it that the form answers at once.

#include <BSplCLib_CacheParams.hxx>
#include <TColStd_Array1OfReal.hxx>

class KeptSpan
{
public:
    KeptSpan(int degree, bool periodic, const TColStd_Array1OfReal& flatKnots);

    // Strictly inside the span, away from its ends: the form answers (the common case, kept
    // cheap and inline).
    bool Holds(double t) const { return t > m_innerStart && t < m_innerEnd; }
    // No span yet, or t has left the span by OCCT's own test: the form must be rebuilt at t.
    bool Stale(double t) const;
    // Marks the span unknown; called before the form is rebuilt, so that a rebuild that
    // throws leaves no claim.
    void Forget();
    // Takes the span that the form, just rebuilt at t, stands for.
    void Locate(double t, const TColStd_Array1OfReal& flatKnots);
    // The span kept, to be taken back after a Locate whose span is not wanted, or after
    // a rebuild of the form that the span has to wait for.
    struct State
    {
        double spanStart;
        double spanLength;
        int spanIndex;
        double innerStart;
        double innerEnd;
    };
    State Save() const;
    void Restore(const State& state);
    // Within a few rounding steps of a knot, which span holds t is decided by OCCT's own knot
    // search, with its tolerance, so that a value there does not depend on which span was kept;
    // at a corner (a knot of full multiplicity) the two spans also give different derivatives.
    bool AtEnd(double t) const;
    // Within half AtEnd's reach of a knot the kept span ends at, where that reach is the least
    // of any span's ending there: for a t there, AtEnd holds of whichever span Locate would find,
    // so it is known without the search. Never of a periodic span, whose parameters wrap.
    bool NearEndKnot(double t) const;

private:
    BSplCLib_CacheParams m_params;
    double m_innerStart;
    double m_innerEnd;
};
