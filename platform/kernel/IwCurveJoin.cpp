#include "platform/kernel/IwCurveJoin.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom2dConvert.hxx>
#include <Geom2dConvert_CompCurveToBSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>

namespace
{
template <class Builder, class Trimmed, class Handle> bool AddAll(Builder& builder, const IwTArray<IwBSplineCurve*>& curves,
                                                                   double tolerance, Handle IwCurveGeometry::*member)
{
    for (const IwBSplineCurve* curve : curves)
    {
        const IwCurveGeometry& geometry = OcctGeometry(*curve);
        if ((geometry.*member).IsNull())
            return false;
        if (!builder.Add(new Trimmed(geometry.*member, geometry.interval.min, geometry.interval.max), tolerance,
                         Standard_True))
            return false;
    }
    return true;
}
}

IwStatus IwJoinCurves(IwContext& context, const IwTArray<IwBSplineCurve*>& curves, double tolerance,
                      IwBSplineCurve*& joined)
{
    joined = nullptr;
    if (curves.IsEmpty())
        return IW_ERR_GENERAL;
    const long dimension = curves[0] ? curves[0]->GetDim() : 0;
    for (const IwBSplineCurve* curve : curves)
        if (!curve || curve->IsEmpty() || curve->GetDim() != dimension)
            return IW_ERR_GENERAL;
    try
    {
        IwCurve* result = nullptr;
        if (dimension == 3)
        {
            GeomConvert_CompCurveToBSplineCurve builder;
            if (!AddAll<GeomConvert_CompCurveToBSplineCurve, Geom_TrimmedCurve>(builder, curves, tolerance,
                                                                                 &IwCurveGeometry::curve3d))
                return IW_ERR_GENERAL;
            const Handle(Geom_BSplineCurve) curve = builder.BSplineCurve();
            result = MakeIwCurve(context, curve, curve->FirstParameter(), curve->LastParameter());
        }
        else
        {
            Geom2dConvert_CompCurveToBSplineCurve builder;
            if (!AddAll<Geom2dConvert_CompCurveToBSplineCurve, Geom2d_TrimmedCurve>(builder, curves, tolerance,
                                                                                     &IwCurveGeometry::curve2d))
                return IW_ERR_GENERAL;
            const Handle(Geom2d_BSplineCurve) curve = builder.BSplineCurve();
            result = MakeIwCurve2d(context, curve, curve->FirstParameter(), curve->LastParameter());
        }
        joined = static_cast<IwBSplineCurve*>(result);
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
