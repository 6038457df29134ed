#include "platform/kernel/IwCurveContinuity.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>

namespace
{
constexpr double c_CosOneDegree = 0.9998476951563913;

bool Close(const gp_Vec& a, const gp_Vec& b)
{
    return (a - b).Magnitude() <= 1e-9 * std::max({a.Magnitude(), b.Magnitude(), 1e-300});
}
} // namespace

IwStatus IwGetKnotContinuity(const IwBSplineCurve& curve, IwTArray<double>& knots,
                             IwTArray<IwContinuityType>& classes)
{
    knots.RemoveAll();
    classes.RemoveAll();
    try
    {
        const Handle(Geom_BSplineCurve)& nurbs = OcctGeometry(curve).Nurbs();
        if (nurbs.IsNull())
            return IW_ERR_GENERAL;
        double size = 0;
        for (int i = 1; i <= nurbs->NbPoles(); ++i)
            size = std::max(size, nurbs->Pole(i).Distance(nurbs->Pole(1)));
        for (int k = 1; k <= nurbs->NbKnots(); ++k)
        {
            knots.Add(nurbs->Knot(k));
            if (k == 1 || k == nurbs->NbKnots())
            {
                classes.Add(IW_CT_C2);
                continue;
            }
            gp_Pnt p1, p2;
            gp_Vec d1a, d1b, d2a, d2b;
            nurbs->LocalD2(nurbs->Knot(k), k - 1, k, p1, d1a, d2a);
            nurbs->LocalD2(nurbs->Knot(k), k, k + 1, p2, d1b, d2b);
            IwContinuityType type = IW_CT_C2;
            if (p1.Distance(p2) > 1e-10 * std::max(size, 1.0))
                type = IW_CT_GAP;
            else if (d1a.Magnitude() <= 0 || d1b.Magnitude() <= 0 ||
                     d1a.Normalized().Dot(d1b.Normalized()) <= c_CosOneDegree)
                type = IW_CT_C0;
            else if (!Close(d1a, d1b))
                type = IW_CT_G1;
            else if (!Close(d2a, d2b))
                type = IW_CT_C1;
            classes.Add(type);
        }
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
