#pragma once

// Arc pieces that ConvertRationals rebuilds rational conics from: non-rational cubic spans of at most
// 90 degrees each.  They belong to the arc-conversion functions, which install themselves here.
// Until they do, both hooks are empty and produce no pieces: ConvertRationals then takes its
// approximation path for every rational conic, as it does when the pieces cannot be made.

#include "runtime/ParamPlane.h"

#include <functional>
#include <vector>

class CurveSegment;
class IwBSplineCurve;

struct CurveArcPieceLinks
{
    // Appends one cubic per quarter (1–4), counter-clockwise from the plane's x axis, of the ellipse with
    // radii rx and ry on the plane.
    std::function<void(const BaseParamPlane<double>& plane, double rx, double ry, int quarters,
                       std::vector<IwBSplineCurve*>& pieces)>
        create90DegreeArcSegs;
    // Appends the cubic pieces of the segment's (elliptical) arc on the plane.
    std::function<void(const CurveSegment& segment, const BaseParamPlane<double>& plane, double rx, double ry,
                       std::vector<IwBSplineCurve*>& pieces)>
        createArcSegs;
};

CurveArcPieceLinks& GetCurveArcPieceLinks();
