#pragma once

// Section curves for surfaces through several sections (lofts, sweeps): kernel B-splines of one degree on
// one knot vector, oriented alike.  Exact unification, refitting to a tolerance, or rebuilding through a
// number of points; sections of equally many segments are made compatible segment by segment first, so
// that their joints line up.  Any thread; kernel curves in the calling thread's context.

#include "objects/CurveOrientation.h"

#include <QString>

#include <vector>

enum MakeCompatible_Type
{
    MakeCompatible_Exact = 0,
    MakeCompatible_Refit = 1,
    MakeCompatible_Auto = 2,
    MakeCompatible_NumPoints = 3,
};

// "Exact", "Refit" and "NumPoints" in any case; anything else is the automatic choice.
MakeCompatible_Type ParseMakeCompatibleType(const QString& text);
// True with the list's curves replaced (the old ones deleted); false with the list unchanged.
bool MakeCurvesCompatible(std::vector<IwBSplineCurve*>& curves, double tolerance, MakeCompatible_Type type,
                          int pointCount);
// Deletes the destination's curves, then appends copies of the source's.
void CopyCurves(const std::vector<IwBSplineCurve*>& source, std::vector<IwBSplineCurve*>& destination);
// No interior kink knot, no distinct knots closer than 0.001 of the interval, and no more distinct knots
// than maxKnots (0: any number).
bool HasSimpleKnotStructure(const IwBSplineCurve* curve, size_t maxKnots);
// One compatible kernel curve per section (the caller's) and, when made segment by segment, the joint
// parameters 1 … m − 1.  False when a section cannot be joined or the curves cannot be made compatible.
bool CreateAlignedCrossSections(const std::vector<const Curve*>& sections,
                                const std::vector<CurveOrientationData>& records, double tolerance,
                                MakeCompatible_Type type, int pointCount, std::vector<IwBSplineCurve*>& curves,
                                std::vector<double>& params);
