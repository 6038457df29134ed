#include "platform/kernel/IwCurveIntersection2d.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>

IwStatus IwIntersectCurves2d(const IwCurve& a, const IwCurve& b, double tolerance, long& solutions)
{
    solutions = 0;
    const IwCurveGeometry& ga = OcctGeometry(a);
    const IwCurveGeometry& gb = OcctGeometry(b);
    if (ga.curve2d.IsNull() || gb.curve2d.IsNull())
        return IW_ERR_GENERAL;
    try
    {
        Geom2dAPI_InterCurveCurve intersector(new Geom2d_TrimmedCurve(ga.curve2d, ga.interval.min, ga.interval.max),
                                              new Geom2d_TrimmedCurve(gb.curve2d, gb.interval.min, gb.interval.max),
                                              tolerance);
        solutions = intersector.NbPoints() + intersector.NbSegments();
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
