/*
 * Finds the curves where two B-reps meet by running one OCCT section over their cached shapes and
 * wrapping each usable section edge as a new curve. A missing or null shape, a failed section and
 * an OCCT exception raised during it all give the same error status. Curves are appended, so
 * whatever the caller's vector already holds stays in front.
 */
#include "platform/kernel/IwBrepIntersection.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepAlgoAPI_Section.hxx>
#include <BRep_Tool.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

namespace
{
// The section of the two shapes, which stay as they are (cached shapes are shared).
IwStatus SectionCurves(IwContext& context, const TopoDS_Shape& a, const TopoDS_Shape& b, double tolerance,
                       std::vector<IwBSplineCurve*>& curves)
{
    if (a.IsNull() || b.IsNull())
        return IW_ERR_GENERAL;
    try
    {
        // The false holds back the computation, so that the fuzzy value and the other options are
        // set before Build uses them.
        BRepAlgoAPI_Section section(a, b, false);
        section.SetFuzzyValue(tolerance);
        section.SetNonDestructive(true);
        section.Approximation(true);
        section.Build();
        if (!section.IsDone() || section.HasErrors())
            return IW_ERR_GENERAL;
        const std::size_t before = curves.size();
        for (TopExp_Explorer e(section.Shape(), TopAbs_EDGE); e.More(); e.Next())
        {
            const TopoDS_Edge edge = TopoDS::Edge(e.Current());
            double first, last;
            Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
            if (curve.IsNull() || BRep_Tool::Degenerated(edge))
                continue;
            // Trimming wrappers are peeled off because the interval below already carries the
            // edge's range; the basis curve keeps the same parameters.
            while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve))
                curve = trimmed->BasisCurve();
            IwCurveGeometry geometry;
            geometry.curve3d = curve;
            geometry.interval = {first, last};
            curves.push_back(new IwBSplineCurve(context, std::move(geometry)));
        }
        // Only growth counts: two curves held before and still two after means an empty result.
        return curves.size() > before ? IW_SUCCESS : IW_EMPTY_RESULT;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

} // namespace

IwStatus IwIntersectBreps(IwContext& context, const IwBrep& brep, const IwBrep& other, double tolerance,
                          std::vector<IwBSplineCurve*>& curves)
{
    const std::shared_ptr<const IwOcctShape> a = CachedOcctShape(brep);
    const std::shared_ptr<const IwOcctShape> b = CachedOcctShape(other);
    if (!a || !b)
        return IW_ERR_GENERAL;
    return SectionCurves(context, a->shape, b->shape, tolerance, curves);
}
