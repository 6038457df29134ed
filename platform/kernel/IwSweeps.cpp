#include "platform/kernel/IwPrimitiveCreation.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctLoopWires.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctShells.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools_History.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtPC.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Geom_Line.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
std::vector<TopoDS_Face> Faces(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Face> faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        faces.push_back(TopoDS::Face(it.Current()));
    return faces;
}

// The swept faces as shells, those closing a volume as solids turned outwards, checked.
TopoDS_Shape CheckedShells(const TopoDS_Shape& swept)
{
    const std::vector<TopoDS_Face> faces = Faces(swept);
    if (faces.empty())
        return {};
    TopoDS_Shape shells = OcctShellsOfFaces(faces);
    if (shells.IsNull() || !BRepCheck_Analyzer(shells).IsValid())
        return {};
    return shells;
}

// Puts what `make` sweeps into the region's B-rep: the curves as wires (loops only when capped).
template <class Make>
IwStatus SweepCurves(IwRegion* region, const IwTArray<IwCurve*>& curves, bool capEnds, Make&& make)
{
    if (!region)
        return IW_ERR_GENERAL;
    IwBrep& brep = *region->GetBrep();
    const double tolerance = brep.GetTolerance() > 0 ? brep.GetTolerance() : Precision::Confusion();
    try
    {
        std::vector<TopoDS_Wire> wires;
        if (!OcctChainWires(curves, tolerance, !capEnds, wires))
            return IW_ERR_GENERAL;
        BRep_Builder builder;
        TopoDS_Compound swept;
        builder.MakeCompound(swept);
        std::vector<TopoDS_Shape> bases;
        if (capEnds)
            bases.push_back(OcctPlanarFace(wires, tolerance, {}, nullptr));
        else
            bases.assign(wires.begin(), wires.end());
        for (const TopoDS_Shape& base : bases)
        {
            const TopoDS_Shape made = base.IsNull() ? TopoDS_Shape() : make(base);
            if (made.IsNull())
                return IW_ERR_GENERAL;
            builder.Add(swept, made);
        }
        const TopoDS_Shape result = CheckedShells(swept);
        if (result.IsNull())
            return IW_ERR_GENERAL;
        ImportOcctShape(brep, result);
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

// Whether a point of the wire other than an open wire's ends lies on the axis: turning it would make a
// surface through itself.
bool MeetsAxis(const TopoDS_Wire& wire, const gp_Ax1& axis, double tolerance)
{
    const Handle(Geom_Line) line = new Geom_Line(axis);
    TopoDS_Vertex first, last;
    TopExp::Vertices(wire, first, last);
    const bool open = !first.IsSame(last);
    for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next())
    {
        double a = 0, b = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(it.Current()), a, b);
        if (curve.IsNull())
            continue;
        const auto meets = [&](double t)
        {
            const gp_Pnt p = curve->Value(t);
            const bool end = open && (p.Distance(BRep_Tool::Pnt(first)) <= tolerance ||
                                      p.Distance(BRep_Tool::Pnt(last)) <= tolerance);
            return !end && gp_Lin(axis).Distance(p) <= tolerance;
        };
        if (meets(a) || meets(b))
            return true;
        GeomAPI_ExtremaCurveCurve extrema(curve, line, a, b, -Precision::Infinite(), Precision::Infinite());
        for (int i = 1; i <= extrema.NbExtrema(); ++i)
        {
            double t = 0, s = 0;
            extrema.Parameters(i, t, s);
            if (meets(t))
                return true;
        }
    }
    return false;
}
} // namespace

IwStatus IwPrimitiveCreation::CreateLinearSweep(const IwTArray<IwCurve*>& curves, const IwVector3d& direction,
                                                double distance, long, bool capEnds)
{
    const gp_Vec along = gp_Vec(direction.x, direction.y, direction.z) * distance;
    if (along.Magnitude() <= Precision::Confusion())
        return IW_ERR_GENERAL;
    return SweepCurves(m_region, curves, capEnds,
                       [&](const TopoDS_Shape& base) { return BRepPrimAPI_MakePrism(base, along, true).Shape(); });
}

IwStatus IwPrimitiveCreation::CreateLinearSweep(const IwTArray<IwFace*>& faces, const IwVector3d& direction,
                                                double distance, long, bool capEnds)
{
    const gp_Vec along = gp_Vec(direction.x, direction.y, direction.z) * distance;
    if (!m_region || faces.GetSize() == 0 || along.Magnitude() <= Precision::Confusion())
        return IW_ERR_GENERAL;
    IwBrep& brep = *m_region->GetBrep();
    IwBrep* swept = nullptr;
    const IwStatus status = RunOcctOperation(
        *brep.GetContext(), {&brep}, brep.GetTolerance(),
        [&](const std::vector<TopoDS_Shape>&, const IwShapeMap& map, const Message_ProgressRange&)
        {
            IwOcctRun run;
            run.history = new BRepTools_History;
            BRep_Builder builder;
            TopoDS_Compound all;
            builder.MakeCompound(all);
            for (std::size_t i = 0; i < faces.GetSize(); ++i)
            {
                const TopoDS_Shape face = map.FindShape(faces[i]);
                if (face.IsNull())
                    return IwOcctRun{};
                std::vector<TopoDS_Shape> bases;
                if (capEnds)
                    bases.push_back(face);
                else
                    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
                        bases.push_back(w.Current());
                for (const TopoDS_Shape& base : bases)
                {
                    BRepPrimAPI_MakePrism prism(base, along, true);
                    builder.Add(all, prism.Shape());
                    TopTools_ListOfShape arguments;
                    arguments.Append(base);
                    run.history->Merge(new BRepTools_History(arguments, prism));
                }
            }
            run.result = CheckedShells(all);
            return run;
        },
        swept);
    if (status != IW_SUCCESS)
        return status;
    std::unique_ptr<IwBrep> result(swept);
    brep.ReplaceContents(*result);
    return IW_SUCCESS;
}

IwStatus IwPrimitiveCreation::CreateRotationalSweep(const IwTArray<IwCurve*>& curves, const IwPoint3d& axisPoint,
                                                    const IwVector3d& axisDirection, double degrees, long, long)
{
    const gp_Vec along(axisDirection.x, axisDirection.y, axisDirection.z);
    if (along.Magnitude() <= Precision::Confusion() || std::abs(degrees) <= Precision::Angular())
        return IW_ERR_GENERAL;
    const gp_Ax1 axis(gp_Pnt(axisPoint.x, axisPoint.y, axisPoint.z), gp_Dir(along));
    const bool full = std::abs(degrees) >= 360;
    const double radians = degrees * std::numbers::pi / 180;
    const double onAxis = m_region ? std::max(m_region->GetBrep()->GetTolerance() / 100, Precision::Confusion())
                                   : Precision::Confusion();
    return SweepCurves(m_region, curves, false,
                       [&](const TopoDS_Shape& wire) -> TopoDS_Shape
                       {
                           if (MeetsAxis(TopoDS::Wire(wire), axis, onAxis))
                               return {};
                           return full ? BRepPrimAPI_MakeRevol(wire, axis, true).Shape()
                                       : BRepPrimAPI_MakeRevol(wire, axis, radians, true).Shape();
                       });
}
