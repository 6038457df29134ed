/*
 * Collects the picked points with GetPointsAndCorners, lets Interpolate make the curves for the
 * smooth runs between corners, and joins those into a single curve.
 */
#include "factories/drawing/InterpolatedCurveFactory.h"

#include "factories/drawing/DrawingFactory.h"
#include "factories/drawing/PointSequences.h"
#include "kernel/OwnedCurves.h"
#include "objects/Curve.h"

namespace
{
const bool c_Registered = RegisterDrawingFactory<InterpolatedCurveFactory>();
}

void InterpolatedCurveFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerEmptyInputTable(table, count);
}

void InterpolatedCurveFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    std::vector<PointAndCorner> points;
    GetPointsAndCorners(*this, points);
    // Repeated points are already dropped, so two clicks on one spot make nothing.
    if (points.size() < 2)
        return;
    OwnedCurves segments;
    Interpolate(points, segments.curves);
    if (!segments.curves.empty())
        AppendCurve(CreateCurve(segments.curves), created);
}
