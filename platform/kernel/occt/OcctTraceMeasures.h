#pragma once

// What making an edge same-parameter found of its trims at the points OCCT's checker compares them at, kept
// for the check of the faces that follows in the conversion of a file's B-rep (IwFileTrimsScope): the checker
// would compare the same trims with the same curve at the same points again. Only kernel sources include this.

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>

#include <unordered_map>

// OCCT's checker compares an edge with its trims at this many evenly spread parameters, the ends included.
constexpr int c_CheckerPoints = 23;

// The checker's parameters for a curve held over [first, last]: `count` evenly spread, the ends included, in
// the checker's own arithmetic (a parameter one unit apart in the last place can move a point as far as the
// curve's speed takes it).
inline double CheckerParameter(double first, double last, int i, int count)
{
    return ((count - 1 - i) * first + i * last) / (count - 1);
}

class OcctTraceMeasures
{
public:
    // The trim on the surface lies at most `off` from the curve, over [first, last] and unplaced, at each of
    // the checker's parameters, the curve's points there no farther out in any coordinate than `size`.
    void Add(const Handle(Geom_Curve) & curve, double first, double last, const Handle(Geom2d_Curve) & trim,
             const Handle(Geom_Surface) & surface, double off, double size);

    // Whether the trim was measured so against the curve over [first, last] and found nearer than `tolerance`
    // at each of the checker's parameters, by more than twice the rounding of the evaluations a measure and the
    // checker make (OcctEdgeInFace): the checker then finds it within too.
    bool LiesWithin(const Handle(Geom_Curve) & curve, double first, double last, const Handle(Geom2d_Curve) & trim,
                    const Handle(Geom_Surface) & surface, double tolerance) const;

private:
    // The geometry is held, so that none of it is freed and another made in its place while it is kept.
    struct Measured
    {
        Handle(Geom_Curve) curve;
        double first, last;
        Handle(Geom2d_Curve) trim;
        Handle(Geom_Surface) surface;
        // The profile of a swept surface the trim lies on (OcctTraceMeasures.cpp), null for another.
        Handle(Geom_Curve) profile;
        double bound;
    };
    std::unordered_multimap<const Geom2d_Curve*, Measured> m_byTrim;
};

// The measures kept while the calling thread converts a file's B-rep (IwFileTrimsScope); null otherwise.
OcctTraceMeasures* KeptTraceMeasures();
