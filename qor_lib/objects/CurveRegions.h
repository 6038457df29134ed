#pragma once

// Document curves sorted into planar regions: one closed planar outer loop each,
// with the closed loops inside it as holes. The nesting is the kernel-level
// region sorting over the curves' joined splines.

#include "objects/CurveClusters.h"
#include "platform/kernel/IwTArray.h"

#include <list>
#include <vector>

class Curve;
class IwCurve;

struct CurveObjectRegion
{
    CurveCluster outer;
    std::list<CurveObjectRegion> inner;

    // Appends the Curve members of the outer loop and then of each inner region's outer loop.
    void GetOriginalCurves(std::vector<Curve*>& out) const;
    // Appends the fitted copies of the outer loop and then of each inner region's
    // outer loop; the caller owns them.
    void CopyOuterInnerLoopSplines(IwTArray<IwCurve*>& out) const;
};

// Loops that are not both closed and planar go to `rest`; the others are nested
// by plane and containment into `regions`. With keepIslands false, islands inside
// holes become regions of their own; with separateIntersecting, loops that cross
// or touch another loop are regions of their own.
void SortCurvesIntoRegions(const std::vector<Curve*>& curves, bool keepIslands, bool separateIntersecting,
                           std::list<CurveObjectRegion>& regions, std::list<CurveCluster>& rest);
