/*
 * Makes new curves from the edit points of an existing one, by repeated deletion or by turning its
 * segments into their edit curves. Deletion passes each result on to the next step, while the
 * selection flags are read from the original list throughout.
 */
#include "objects/CurveEditPointOperations.h"

#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "kernel/OwnedCurves.h"
#include "objects/Curve.h"
#include "objects/CurveEditPointDeletion.h"
#include "objects/CurveUtilities.h"
#include "runtime/Log.h"

bool DeleteSelectedEditPoints(const Curve* curve, CRefPtr<Curve>& result)
{
    result.Reset();
    if (!curve)
        return true;
    const std::vector<EditPoint>& points = curve->GetEditPoints();
    for (size_t i = points.size(); i-- > 0;)
    {
        if (!(points[i].flags & EditPoint::Selected))
            continue;
        const Curve* newest = result ? result.Get() : curve;
        // Null also comes back once two edit points are left: an open curve of 4 points with 3
        // selected fails on the third deletion, and the first two are discarded.
        CRefPtr<Curve> next = DeleteEditPoint(newest, i);
        if (!next)
        {
            // A half-done deletion would show the user a curve they did not ask for.
            QOR_LOG("Deleting edit point " << i << " failed; the curve keeps all its edit points");
            result.Reset();
            return false;
        }
        result = next;
    }
    return true;
}

Curve* MakeDeformable(const Curve* curve)
{
    if (!curve)
        return nullptr;
    OwnedCurves parts;
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
    {
        const CurveSegment* segment = curve->GetSegment(i);
        IwBSplineCurve* part = nullptr;
        if (segment->HasReplacementEditPoints(&part) && part)
        {
            parts.curves.push_back(part);
            // An unclamped substitute is periodic and its end control points lie off the curve;
            // clamping puts them on its ends.
            if (!IsClamped(part) && !ClampCurve(part))
                return nullptr;
        }
        else
        {
            part = NewIwBSplineCurve(segment->GetCurve());
            if (!part)
                return nullptr;
            parts.curves.push_back(part);
        }
    }
    return CreateCurve(parts.curves, curve);
}
