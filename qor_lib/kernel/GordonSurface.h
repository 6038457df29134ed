#pragma once

// The Gordon surface of a curve network: the sum of the loft of the profiles and
// the loft of the guides less the surface through their crossing points, so that
// it takes every curve of the network as an iso-curve.

#include "kernel/CurveRefit.h"

#include <cstdint>
#include <vector>

class IwBSplineCurve;
class IwBSplineSurface;

enum class GordonSurfaceStatus
{
    Built,
    BadNetwork,      // fewer than 2 profiles or guides, a missing curve, or parameter lists of the wrong size
    CurvesDoNotMeet, // a profile and a guide lie farther apart at their crossing than their tolerances allow
    RefitFailed,     // the profiles or the guides could not be given one structure
    SurfaceFailed,   // a loft, the crossing-point surface or their sum could not be built
};

// m profiles and n guides. Both parameter lists hold m × n values ordered guide
// by guide: entry j·m + i belongs to the crossing of guide j and profile i;
// profileParameters holds its parameter on the profile, guideParameters its
// parameter on the guide. The profiles run along v and follow each other in u
// (closedU: the last profile repeats the first), the guides run along u. Each
// profile and guide is refitted within interiorTolerance, the first and last of
// an open direction within boundaryTolerance. Null on failure, the reason in
// `status` when given.
IwBSplineSurface* NLibCreateGordonSurface(const std::vector<IwBSplineCurve*>& profiles,
                                          const std::vector<IwBSplineCurve*>& guides,
                                          const std::vector<double>& profileParameters,
                                          const std::vector<double>& guideParameters, bool closedV, bool closedU,
                                          RefitCurveGridMode_t mode, double boundaryTolerance,
                                          double interiorTolerance, uint64_t uniformCount,
                                          GordonSurfaceStatus* status = nullptr);
