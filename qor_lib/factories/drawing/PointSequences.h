#pragma once

// The picked points of the "curve" and "interpcurve" commands with their corner flags, split into the runs
// between corners, and the interpolating splines through those runs (also used by the editing commands).

#include "commands/GeometryFactory.h"

#include <vector>

class IwBSplineCurve;

struct PointAndCorner
{
    BasePoint3D<double> point;
    // The curve has a sharp corner at this point.
    bool corner = false;
};

using PointSequence = std::vector<BasePoint3D<double>>;

// The point inputs in order, each optionally followed by a bool input that flags it as a corner, up to the
// first input that is neither; a point on the one before it is dropped with its flag.
void GetPointsAndCorners(const GeometryFactoryBase& factory, std::vector<PointAndCorner>& points);

// Splits the points into runs that end and start at the corners.  False for fewer than two points.
// closed is set when the result is one closed run with a smooth seam (its last point repeats its first).
// A run whose points close on themselves with a corner at the seam, or with no corner at all, keeps the
// seam inside a smooth run where it can: the run then goes round through the first point.
bool GetPointSequences(const std::vector<PointAndCorner>& points, std::vector<PointSequence>& sequences,
                       bool& closed);

// Appends one interpolating kernel spline per run (the caller owns them): degree 1 through two points,
// cubic otherwise, centripetal parameters; a closed run gives one periodic spline.  Runs the kernel cannot
// fit are left out.
void Interpolate(const std::vector<PointAndCorner>& points, std::vector<IwBSplineCurve*>& curves);
