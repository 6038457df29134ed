// Curves without rational segments, for formats and programs that take only plain B-splines: rational
// circles, ellipses and their arcs become joined cubic pieces of at most 90 degrees (light-weight
// conics), other rational curves an approximation, and curves above cubic a refit when asked.

#include "objects/Curve.h"
#include "objects/CurveArcSegs.h"
#include "kernel/CurveRefit.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/OwnedCurves.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCurveJoin.h"
#include "runtime/Settings.h"
#include "runtime/Units.h"

namespace
{
// Read once per process: the export setting does not change while files are written.
bool UseLightweightConics()
{
    static const bool use = [] {
        bool value = true;
        Settings.GetValue(L"AI/PDF Export", L"UseLightweightConics", value);
        return value;
    }();
    return use;
}

// The conic segment rebuilt from cubic pieces joined into one curve; null when no pieces were made.
IwBSplineCurve* JoinArcPieces(const CurveSegment& segment)
{
    OwnedCurves pieces;
    BaseParamPlane<double> frame;
    double radius = 0, radiusY = 0, sweep = 0;
    if (segment.IsCircle(&frame, &radius))
        Create90DegreeArcSegs(frame, radius, radius, 4, pieces.curves);
    else if (segment.IsEllipse(&frame, &radius, &radiusY))
        Create90DegreeArcSegs(frame, radius, radiusY, 4, pieces.curves);
    else if (segment.IsArc(&frame, &radius, &sweep))
        CreateArcSegs(&segment, frame, radius, radius, pieces.curves);
    else if (segment.GetAnalyticType() == CurveAnalytic_Ellipse)
        CreateArcSegs(&segment, segment.GetConicFrame(), segment.GetRadius(), segment.GetRadius2(),
                      pieces.curves);
    if (pieces.curves.empty())
        return nullptr;
    IwTArray<IwBSplineCurve*> list;
    for (IwBSplineCurve* piece : pieces.curves)
        list.Add(piece);
    IwBSplineCurve* joined = nullptr;
    if (IwJoinCurves(*GetIwContext(), list, GetTolerance(), joined) != IW_SUCCESS)
        return nullptr;
    return joined;
}

IwBSplineCurve* ConvertSegment(const CurveSegment& segment, double tolerance, bool refitAboveCubic,
                               bool useKernelApproximation)
{
    const IwBSplineCurve* curve = segment.GetCurve();
    if (curve->IsRational())
    {
        if (UseLightweightConics())
            if (IwBSplineCurve* joined = JoinArcPieces(segment))
                return joined;
        if (useKernelApproximation)
        {
            IwBSplineCurve* approximation = nullptr;
            curve->ApproximateRationalCurve(*GetIwContext(), tolerance, approximation);
            return approximation;
        }
        return RefitCurve(curve, tolerance, true);
    }
    if (refitAboveCubic && curve->GetDegree() >= 4)
        return RefitCurve(curve, tolerance, true);
    return NewIwBSplineCurve(curve);
}
} // namespace

Curve* Curve::ConvertRationals(double tolerance, bool refitAboveCubic, bool useKernelApproximation) const
{
    OwnedCurves parts;
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        IwBSplineCurve* part = ConvertSegment(*segment, tolerance, refitAboveCubic, useKernelApproximation);
        if (!part)
            return nullptr;
        parts.curves.push_back(part);
    }
    return CreateCurve(parts.curves, this);
}
