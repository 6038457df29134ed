#include "platform/kernel/IwDeform.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSpaceDeformer.h"
#include "platform/kernel/occt/OcctDeformedGeometry.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctOwnCopy.h"

#include <BRepBuilderAPI_ModifyShape.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_Modification.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>

#include <memory>

namespace
{
// Each face's surface approximated over the parameter rectangle of its trims, each edge's curve over the
// edge's range, each vertex moved; trims are kept, since the new surfaces keep the old parameters.
class DeformModification : public BRepTools_Modification
{
public:
    DeformModification(IwSpaceDeformer& deformer, double tolerance)
        : m_deformer(deformer), m_tolerance(tolerance)
    {
    }

    bool Failed() const { return m_failed; }

    Standard_Boolean NewSurface(const TopoDS_Face& F, Handle(Geom_Surface) & S, TopLoc_Location& L,
                                Standard_Real& Tol, Standard_Boolean& RevWires,
                                Standard_Boolean& RevFace) override
    {
        RevWires = RevFace = false;
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(F);
        double u0, u1, v0, v1;
        BRepTools::UVBounds(F, u0, u1, v0, v1);
        S = ApproximateDeformedSurface(surface, u0, u1, v0, v1, m_deformer, m_tolerance);
        if (S.IsNull())
        {
            m_failed = true;
            return false;
        }
        L = TopLoc_Location();
        Tol = BRep_Tool::Tolerance(F);
        return true;
    }

    Standard_Boolean NewCurve(const TopoDS_Edge& E, Handle(Geom_Curve) & C, TopLoc_Location& L,
                              Standard_Real& Tol) override
    {
        double first, last;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(E, first, last);
        if (curve.IsNull() || BRep_Tool::Degenerated(E))
            return false;
        double achieved;
        C = ApproximateDeformedCurve(curve, first, last, m_deformer, m_tolerance, achieved);
        if (C.IsNull())
        {
            m_failed = true;
            return false;
        }
        L = TopLoc_Location();
        Tol = BRep_Tool::Tolerance(E);
        return true;
    }

    Standard_Boolean NewPoint(const TopoDS_Vertex& V, gp_Pnt& P, Standard_Real& Tol) override
    {
        gp_Vec ignored[3];
        DeformWithDerivatives(m_deformer, BRep_Tool::Pnt(V), P, ignored);
        Tol = BRep_Tool::Tolerance(V);
        return true;
    }

    Standard_Boolean NewCurve2d(const TopoDS_Edge& E, const TopoDS_Face& F, const TopoDS_Edge&,
                                const TopoDS_Face&, Handle(Geom2d_Curve) & C, Standard_Real& Tol) override
    {
        double first, last;
        C = BRep_Tool::CurveOnSurface(E, F, first, last);
        Tol = BRep_Tool::Tolerance(E);
        return !C.IsNull();
    }

    Standard_Boolean NewParameter(const TopoDS_Vertex& V, const TopoDS_Edge& E, Standard_Real& P,
                                  Standard_Real& Tol) override
    {
        Tol = BRep_Tool::Tolerance(V);
        if (BRep_Tool::Degenerated(E))
            return false;
        P = BRep_Tool::Parameter(V, E);
        return true;
    }

    GeomAbs_Shape Continuity(const TopoDS_Edge& E, const TopoDS_Face& F1, const TopoDS_Face& F2,
                             const TopoDS_Edge&, const TopoDS_Face&, const TopoDS_Face&) override
    {
        return BRep_Tool::Continuity(E, F1, F2);
    }

private:
    IwSpaceDeformer& m_deformer;
    double m_tolerance;
    bool m_failed = false;
};

// The modifier as a shape-making algorithm, so that its history can be read like any other's.
class DeformShape : public BRepBuilderAPI_ModifyShape
{
public:
    DeformShape(const TopoDS_Shape& shape, const Handle(DeformModification) & modification)
        : BRepBuilderAPI_ModifyShape(modification)
    {
        DoModif(shape);
    }
};

// A deformation that mirrors space turns solids inside out: their shells are turned back so that the
// material stays inside.
void KeepMaterialInside(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next())
    {
        TopoDS_Solid solid = TopoDS::Solid(s.Current());
        BRepClass3d_SolidClassifier classifier(solid);
        classifier.PerformInfinitePoint(Precision::Confusion());
        if (classifier.State() == TopAbs_IN)
            BRepLib::OrientClosedSolid(solid);
    }
}

// The approximations aim below the B-rep's tolerance, since an edge's curve and the surfaces beside it
// each stray on their own and the edge must hold both.
constexpr double kDeformApproximationShare = 0.25;
} // namespace

IwStatus IwDeformBrep(IwBrep& brep, IwSpaceDeformer& deformer)
{
    const double tolerance = brep.GetTolerance();
    if (!(tolerance > 0))
        return IW_ERR_GENERAL;
    IwBrep* deformed = nullptr;
    // The result's records move into the B-rep: they are made in its context.
    const IwStatus status = RunOcctOperation(
        *brep.GetContext(), {&brep}, tolerance,
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap&, const Message_ProgressRange&)
        {
            const OcctOwnCopy own = CopyForTool(shapes.front());
            Handle(DeformModification) modification =
                new DeformModification(deformer, tolerance * kDeformApproximationShare);
            DeformShape algorithm(own.shape, modification);
            if (modification->Failed() || !algorithm.IsDone())
                return IwOcctRun{};
            IwOcctRun run;
            run.result = algorithm.Shape();
            // Trims were kept: the edges' tolerances are measured again against the new curves and surfaces.
            BRepLib::SameParameter(run.result, tolerance * kDeformApproximationShare, true);
            BRepLib::UpdateTolerances(run.result);
            KeepMaterialInside(run.result);
            if (!BRepCheck_Analyzer(run.result).IsValid())
                return IwOcctRun{};
            TopTools_ListOfShape arguments;
            arguments.Append(own.shape);
            run.history = own.history;
            run.history->Merge(new BRepTools_History(arguments, algorithm));
            return run;
        },
        deformed);
    if (status != IW_SUCCESS)
        return IW_ERR_GENERAL;
    std::unique_ptr<IwBrep> result(deformed);
    if (ToOcctShape(*result).IsNull())
        return IW_ERR_GENERAL;
    brep.ReplaceContents(*result);
    return IW_SUCCESS;
}

IwStatus IwApproximateDeformedCurve(IwContext& context, const IwCurve& curve, const IwExtent1d& interval,
                                    IwSpaceDeformer& deformer, double tolerance, double& achieved,
                                    IwBSplineCurve*& result)
{
    result = nullptr;
    achieved = 0;
    const IwCurveGeometry& geometry = curve.Geometry();
    const IwExtent1d own = geometry.interval;
    if (geometry.curve3d.IsNull() || interval.min < own.min || interval.max > own.max)
        return IW_ERR_GENERAL;
    try
    {
        Handle(Geom_BSplineCurve) approximated = ApproximateDeformedCurve(
            geometry.curve3d, interval.min, interval.max, deformer, tolerance, achieved);
        if (approximated.IsNull())
            return IW_ERR_GENERAL;
        IwCurveGeometry made;
        made.curve3d = approximated;
        made.interval = {approximated->FirstParameter(), approximated->LastParameter()};
        result = new IwBSplineCurve(context, std::move(made));
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
