/*
 * Builds inputs for the surface tests and measures what the factories return, using OCCT's own
 * tools as the reference. A typical test fills a factory through WithList, calculates it, takes
 * the single result through OneBRep and turns it into an OCCT shape with ShapeOf. The area,
 * volume, validity and distance checks then work on that shape alone. The helpers keep no state
 * between calls; AddSelected is the one that changes the document.
 */
#include "SurfaceFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>

#include <algorithm>

CRefPtr<GeometryFactoryBase> SurfaceTest::WithList(const wchar_t* name, const std::vector<GeomObjectBase*>& objects,
                                                   size_t index)
{
    CRefPtr<GeometryFactoryBase> factory = Make(name);
    CRefPtr<ObjectList> list(CreateObjectList());
    for (GeomObjectBase* object : objects)
        list->Add(object);
    // The list goes to the input at `index`, in the order of the vector; the remaining inputs are
    // left to the caller.
    factory->SetObjectListInput(index, list);
    return factory;
}

void SurfaceTest::AddSelected(const std::vector<GeomObjectBase*>& objects)
{
    // Objects are selected one by one in the order given, which matters to commands that tell
    // profile from rail by that order.
    for (GeomObjectBase* object : objects)
    {
        m_Database->AddObject(object);
        object->SetSelected(true);
    }
}

Curve* Circle(const Point3& centre, double radius, const Point3& normal)
{
    return CreateCircleCurve({centre, normal}, radius, nullptr);
}

CRefPtr<BRep> OneBRep(const GeometryFactoryBase::ObjectVector& created)
{
    EXPECT_EQ(1u, created.size());
    // A single object that is not a B-rep also gives null, but without a failure recorded here, so
    // callers must check the result.
    return CRefPtr<BRep>(created.size() == 1 ? dynamic_cast<BRep*>(created.front().Get()) : nullptr);
}

TopoDS_Shape ShapeOf(const BRep& brep)
{
    return ToOcctShape(*brep.GetIwBrep());
}

double AreaOf(const TopoDS_Shape& shape)
{
    GProp_GProps area;
    BRepGProp::SurfaceProperties(shape, area, 1e-11);
    return area.Mass();
}

double VolumeOf(const TopoDS_Shape& shape, double relativeError)
{
    GProp_GProps volume;
    BRepGProp::VolumeProperties(shape, volume, relativeError);
    return std::abs(volume.Mass());
}

bool AnalyzerAccepts(const TopoDS_Shape& shape)
{
    // The null test comes first, so a missing shape counts as rejected and never reaches the
    // analyser.
    return !shape.IsNull() && BRepCheck_Analyzer(shape).IsValid();
}

size_t FreeBoundaries(const TopoDS_Shape& shape)
{
    ShapeAnalysis_FreeBounds bounds(shape);
    size_t count = 0;
    // Counts wires, not edges: a closed solid gives 0, a plain rectangular sheet 1 and an open
    // tube 2.
    for (const TopoDS_Compound& wires : {bounds.GetClosedWires(), bounds.GetOpenWires()})
        for (TopExp_Explorer it(wires, TopAbs_WIRE); it.More(); it.Next())
            ++count;
    return count;
}

double PointOffShape(const Point3& point, const TopoDS_Shape& shape)
{
    BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(gp_Pnt(point.x, point.y, point.z)), shape);
    // A failed calculation returns a huge distance, so it cannot pass a check for closeness.
    return distance.IsDone() ? distance.Value() : 1e300;
}

double CurveOffShape(const Curve& curve, const TopoDS_Shape& shape, int samples)
{
    // The spline's own interval: an analytic curve (the circle of an edge on a sphere) reaches beyond it.
    const Handle(Geom_Curve)& geometry = OcctGeometry(*curve.GetJoinedSpline()).curve3d;
    const IwExtent1d range = curve.GetJoinedSpline()->GetNaturalInterval();
    const double a = range.min, b = range.max;
    double worst = 0;
    // Both ends are included, so 16 samples test 17 points; `samples` must be at least 1 because
    // it is the divisor.
    for (int i = 0; i <= samples; ++i)
    {
        const gp_Pnt p = geometry->Value(a + (b - a) * i / samples);
        worst = std::max(worst, PointOffShape({p.X(), p.Y(), p.Z()}, shape));
    }
    return worst;
}

TopoDS_Wire WireOf(const Curve& curve)
{
    // The edge gets no bounds and so covers the curve's whole parameter range, not the natural
    // interval that CurveOffShape uses.
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(OcctGeometry(*curve.GetJoinedSpline()).curve3d)).Wire();
}

Curve* EdgeNear(const BRep& brep, const Point3& point)
{
    Curve* best = nullptr;
    double nearest = 1e300;
    for (const CRefPtr<Curve>& curve : brep.GetEdgeCurves())
    {
        const IwExtent1d domain = curve->GetDomain();
        // The middle is taken in the parameter, not by length. For a box of 10 by 8 by 6 and the
        // point (0, 0, 3), the vertical edge at the origin has distance 0 and the next nearest
        // middles are 5 away.
        const double distance = (curve->EvaluatePoint((domain.min + domain.max) / 2) - point).Length();
        // On a tie the first edge stays, and a B-rep without edges gives null. The pointer
        // returned holds no reference of its own.
        if (distance < nearest)
            nearest = distance, best = curve.Get();
    }
    return best;
}
