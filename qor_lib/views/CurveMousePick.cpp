/*
 * Finds the nearest curve point by one of two measures. Normally a copy of the curve is carried to
 * the screen, flattened and searched in pixels, and the parameter found is evaluated on the
 * original curve. A perspective view with a control point behind the eye uses the pointer's 3D ray
 * instead.
 */
#include "views/CurveMousePick.h"

#include "kernel/KernelConstruction.h"
#include "objects/Curve.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "views/View.h"

#include <algorithm>
#include <memory>
#include <vector>

using P3 = BasePoint3D<double>;

bool FindClosestPointToMouse(const IwBSplineCurve* curve, const View& view, double x, double y, double& t,
                             BasePoint3D<double>& point)
{
    if (!curve)
        return false;
    if (view.Perspective)
    {
        std::vector<P3> controlPoints;
        GetControlPoints(curve, controlPoints);
        // Testing control points is cautious: one behind the eye selects the ray even if the curve
        // itself stays in front.
        const bool behind = std::any_of(controlPoints.begin(), controlPoints.end(),
                                        [&](const P3& p) { return view.IsPerspectiveBehindEye(p); });
        if (behind)
        {
            P3 start, direction;
            view.CreateScreenRay(x, y, start, direction);
            const double length = direction.Length();
            if (length == 0)
                return false;
            return FindClosestPointToScreenRay(curve, start, direction / length, t, point);
        }
    }
    // In screen space: the curve as the screen shows it, flattened onto the screen plane.
    std::unique_ptr<IwBSplineCurve> copy(NewIwBSplineCurve(curve));
    if (!copy)
        return false;
    TransformCurve(copy.get(), view.ScreenMatrix);
    std::vector<BasePoint4D<double>> homogeneous;
    GetControlPoints(copy.get(), homogeneous);
    // Depth would otherwise count as distance: 3 pixels aside and 4 deep would measure 5.
    for (BasePoint4D<double>& p : homogeneous)
        p.z = 0;
    SetControlPoints(copy.get(), homogeneous);
    // The parameter is written before the last evaluation, so it means something only when the
    // result is true.
    t = ::GetClosestPoint(copy.get(), P3{x, y, 0});
    return EvaluateCurvePoint(curve, t, point);
}
