/*
 * Turns the points appended by the script into one curve. GetPointSequences splits them into runs,
 * each run becomes a B-spline, and the splines are joined into a single curve object. OwnedCurves
 * holds the segments until that object takes them over.
 */
#include "factories/drawing/CurveFactory.h"

#include "factories/drawing/DrawingFactory.h"
#include "factories/drawing/PointSequences.h"
#include "kernel/KernelResults.h"
#include "kernel/OwnedCurves.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"

namespace
{
const bool c_Registered = RegisterDrawingFactory<CurveFactory>();
}

void CurveFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerEmptyInputTable(table, count);
}

void CurveFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    std::vector<PointAndCorner> points;
    GetPointsAndCorners(*this, points);
    std::vector<PointSequence> sequences;
    bool closed = false;
    if (!GetPointSequences(points, sequences, closed))
        return;

    OwnedCurves segments;
    for (const PointSequence& sequence : sequences)
    {
        // A closed run leaves out its last entry and is cubic. An open run is cubic from four
        // points on; three points give degree 2 and two give degree 1.
        IwBSplineCurve* segment =
            closed ? CreateClosedUniformSpline(sequence.data(), sequence.size() - 1, 3)
                   : CreateUniformSpline(sequence.data(), sequence.size(), sequence.size() >= 4 ? 3 : long(sequence.size()) - 1);
        if ((segment = KeepFiniteCurve(segment)))
            segments.curves.push_back(segment);
    }
    if (segments.curves.empty())
        return;
    // The curve object takes the segments over and nulls their entries.
    AppendCurve(CreateCurve(segments.curves), created);
}
