#include "platform/kernel/occt/OcctCreaseEdgeDivide.h"

#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeUpgrade_SplitCurve2d.hxx>
#include <ShapeUpgrade_SplitCurve3d.hxx>
#include <TopoDS_Face.hxx>

namespace
{
// Whether OCCT's curve tool of `criterion` finds nothing to do on `curve`: the curve (a trimmed one's basis as
// well) is as continuous as asked for and, a B-spline, has no inner knot that leaves fewer derivatives
// continuous than the criterion asks, where the tool would split or remove a knot. Offset curves, which the
// tool asks more of, are left to it.
template <typename Curve, typename Trimmed, typename Offset, typename BSpline>
bool StaysAsItIs(opencascade::handle<Curve> curve, GeomAbs_Shape criterion)
{
    const int order = criterion == GeomAbs_C0 ? 0 : criterion == GeomAbs_C1 ? 1 : criterion == GeomAbs_C2 ? 2
                                                : criterion == GeomAbs_C3 ? 3 : 4;
    for (;;)
    {
        if (curve->Continuity() < criterion || curve->IsKind(STANDARD_TYPE(Offset)))
            return false;
        if (const auto trimmed = opencascade::handle<Trimmed>::DownCast(curve))
        {
            curve = trimmed->BasisCurve();
            continue;
        }
        const auto bspline = opencascade::handle<BSpline>::DownCast(curve);
        if (bspline.IsNull())
            return true;
        for (int i = bspline->FirstUKnotIndex() + 1; i <= bspline->LastUKnotIndex() - 1; ++i)
            if (bspline->Degree() - bspline->Multiplicity(i) < order)
                return false;
        return true;
    }
}
} // namespace

Standard_Boolean OcctCreaseEdgeDivide::Compute(const TopoDS_Edge& edge)
{
    TopLoc_Location location;
    double first = 0, last = 0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
    Handle(Geom2d_Curve) pcurve;
    double first2d = 0, last2d = 0;
    // The curve OCCT's tool reads: the one the edge holds on the face's surface, as the edge is oriented.
    if (!myFace.IsNull())
    {
        TopLoc_Location faceLocation;
        const Handle(Geom_Surface)& surface = BRep_Tool::Surface(myFace, faceLocation);
        pcurve = BRep_Tool::CurveOnSurface(edge, surface, faceLocation, first2d, last2d);
    }
    if (curve.IsNull() || pcurve.IsNull() ||
        !StaysAsItIs<Geom_Curve, Geom_TrimmedCurve, Geom_OffsetCurve, Geom_BSplineCurve>(curve, m_Criterion) ||
        !StaysAsItIs<Geom2d_Curve, Geom2d_TrimmedCurve, Geom2d_OffsetCurve, Geom2d_BSplineCurve>(pcurve, m_Criterion))
        return ShapeUpgrade_EdgeDivide::Compute(edge);
    // OCCT sets both tools up for the edge, which resets their statuses; the wire tool reads a tool's status also
    // for a later edge without that curve.
    Clear();
    GetSplitCurve3dTool()->ShapeUpgrade_SplitCurve::Init(first, last);
    GetSplitCurve2dTool()->ShapeUpgrade_SplitCurve::Init(first2d, last2d);
    return Standard_False;
}
