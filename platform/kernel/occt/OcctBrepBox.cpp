#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctFaceBound.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctRecordLooseBox.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <OSD_Parallel.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
// The gap BndLib_Add3dCurve::AddOptimal leaves around a curve's box (without tolerance) where its search
// can be left out: a B-spline's, whose search costs far more than its control points' box, gets the
// search's own precision; negative for the other kinds, which are always searched (the closed forms cost
// no more than their bound).
double SkippableGap(GeomAbs_CurveType type)
{
    return type == GeomAbs_BSplineCurve ? Precision::Confusion() : -1;
}

// Whether the curve's tight box, its gap included, cannot reach out of `known`'s own extent (its gap left
// out, which the union takes again): the curve's loose box (closed forms or control points), grown by the
// edge's tolerance and twice the search's precision, lies inside.
bool BoxInside(const BRepAdaptor_Curve& curve, const Bnd_Box& known)
{
    if (known.IsVoid())
        return false;
    Bnd_Box loose;
    BndLib_Add3dCurve::Add(curve, curve.Tolerance() + 2 * Precision::Confusion(), loose);
    double x0, y0, z0, x1, y1, z1, kx0, ky0, kz0, kx1, ky1, kz1;
    loose.Get(x0, y0, z0, x1, y1, z1);
    known.Get(kx0, ky0, kz0, kx1, ky1, kz1);
    const double gap = known.GetGap();
    return kx0 + gap <= x0 && ky0 + gap <= y0 && kz0 + gap <= z0 && x1 <= kx1 - gap && y1 <= ky1 - gap &&
           z1 <= kz1 - gap;
}

// The tight boxes of edges, each edge searched once however many faces (or sides of a seam) use it.
class EdgeBoxes
{
public:
    // Searches the edges of the faces not searched yet, in parallel. An edge whose tight box cannot reach out
    // of `known` (BoxInside) is not searched where its gap is told (SkippableGap): most of a large planar
    // face's edges lie well inside.
    void Search(const std::vector<TopoDS_Shape>& faces, const Bnd_Box& known)
    {
        const int previous = m_edges.Extent();
        for (const TopoDS_Shape& face : faces)
            for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
                if (!BRep_Tool::Degenerated(TopoDS::Edge(e.Current())))
                    m_edges.Add(e.Current());
        m_boxes.resize(m_edges.Extent());
        m_skippedGaps.resize(m_edges.Extent(), -1);
        std::atomic<bool> failed = false;
        OSD_Parallel::For(previous, m_edges.Extent(),
                          [&](int i)
                          {
                              try
                              {
                                  const BRepAdaptor_Curve curve(TopoDS::Edge(m_edges(i + 1)));
                                  const double gap = SkippableGap(curve.GetType());
                                  if (gap >= 0 && BoxInside(curve, known))
                                      m_skippedGaps[i] = gap;
                                  else
                                      BndLib_Add3dCurve::AddOptimal(curve, 0., m_boxes[i]);
                              }
                              catch (const Standard_Failure&)
                              {
                                  failed = true;
                              }
                          });
        if (failed)
            throw Standard_Failure("an edge's box");
    }
    // The union of the boxes of the face's edges, as AddOptimal takes it for the face's box (failing, as
    // it does, where all are degenerate). The union is grown on every side by the widest gap of its
    // edges', so an edge not searched still gives its gap; where none was searched the face adds nothing
    // to what was known.
    Bnd_Box FaceBox(const TopoDS_Shape& face) const
    {
        Bnd_Box edges;
        bool any = false;
        double skippedGap = -1;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
            if (const int i = m_edges.FindIndex(e.Current()); i > 0)
            {
                edges.Add(m_boxes[i - 1]);
                skippedGap = std::max(skippedGap, m_skippedGaps[i - 1]);
                any = true;
            }
        Bnd_Box box;
        if (any && edges.IsVoid())
            return box;
        if (skippedGap > 0)
            edges.Enlarge(skippedGap);
        double x0, y0, z0, x1, y1, z1;
        edges.Get(x0, y0, z0, x1, y1, z1);
        box.Update(x0, y0, z0, x1, y1, z1);
        return box;
    }

private:
    TopTools_IndexedMapOfShape m_edges;
    std::vector<Bnd_Box> m_boxes;
    // For an edge not searched, the gap its search would have given its box; negative for one searched.
    std::vector<double> m_skippedGaps;
};

// The faces' tight boxes (BRepBndLib::AddOptimal), searched in parallel, added to the box. A face whose
// box is its edges' takes them from `edgeBoxes`, which searches each edge once.
void AddFaceBoxes(const std::vector<TopoDS_Shape>& faces, EdgeBoxes& edgeBoxes, Bnd_Box& box)
{
    std::vector<TopoDS_Shape> byEdges, searched;
    for (const TopoDS_Shape& face : faces)
    {
        const bool hasEdges = TopExp_Explorer(face, TopAbs_EDGE).More();
        if (hasEdges && OcctBoxedByItsEdges(BRepAdaptor_Surface(TopoDS::Face(face), false).GetType()))
            byEdges.push_back(face);
        else
            searched.push_back(face);
    }
    edgeBoxes.Search(byEdges, box);
    std::vector<Bnd_Box> boxes(searched.size());
    std::atomic<bool> failed = false;
    OSD_Parallel::For(0, int(searched.size()),
                      [&](int i)
                      {
                          try
                          {
                              BRepBndLib::AddOptimal(searched[i], boxes[i], false, false);
                          }
                          catch (const Standard_Failure&)
                          {
                              failed = true;
                          }
                      });
    if (failed)
        throw Standard_Failure("a face's box");
    for (const TopoDS_Shape& face : byEdges)
        box.Add(edgeBoxes.FaceBox(face));
    for (const Bnd_Box& each : boxes)
        box.Add(each);
}

// The tight box of a shape as BRepBndLib::AddOptimal finds it, grown to hold the points: a face's box
// depends on that face alone and the union of boxes not on their order, so each face is searched on its
// own, the faces in parallel. A face whose bound (OcctFaceBound) lies inside the box found so far cannot
// widen it and is not searched (the search costs far more than the operations that ask): the points
// first, then the faces reaching farthest each way, then the others still reaching out. Edges outside
// faces and vertices outside edges follow, as AddOptimal walks them.
void AddTightBox(const TopoDS_Shape& shape, const std::vector<gp_Pnt>& points, Bnd_Box& box)
{
    for (const gp_Pnt& point : points)
        box.Add(point);
    std::vector<TopoDS_Shape> faces, bounded;
    std::vector<OcctFaceBound> bounds;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
    {
        OcctFaceBound bound(TopoDS::Face(it.Current()));
        if (!bound.Holds())
        {
            faces.push_back(it.Current());
            continue;
        }
        bounded.push_back(it.Current());
        bounds.push_back(std::move(bound));
    }
    // The faces whose bounds reach farthest in each of the six directions.
    std::vector<bool> searched(bounded.size(), false);
    for (int direction = 0; direction < 6; ++direction)
    {
        std::size_t farthest = bounded.size();
        double reach = 0;
        for (std::size_t i = 0; i < bounded.size(); ++i)
        {
            if (bounds[i].Box().IsVoid())
                continue;
            double extent[6];
            bounds[i].Box().Get(extent[0], extent[1], extent[2], extent[3], extent[4], extent[5]);
            const double along = direction < 3 ? -extent[direction] : extent[direction];
            if (farthest == bounded.size() || along > reach)
                farthest = i, reach = along;
        }
        if (farthest < bounded.size() && !searched[farthest])
        {
            searched[farthest] = true;
            faces.push_back(bounded[farthest]);
        }
    }
    EdgeBoxes edgeBoxes;
    AddFaceBoxes(faces, edgeBoxes, box);
    faces.clear();
    for (std::size_t i = 0; i < bounded.size(); ++i)
        if (!searched[i] && !bounds[i].Inside(box))
            faces.push_back(bounded[i]);
    AddFaceBoxes(faces, edgeBoxes, box);
    TopoDS_Compound rest;
    BRep_Builder builder;
    builder.MakeCompound(rest);
    bool any = false;
    for (TopExp_Explorer it(shape, TopAbs_EDGE, TopAbs_FACE); it.More(); it.Next(), any = true)
        builder.Add(rest, it.Current());
    for (TopExp_Explorer it(shape, TopAbs_VERTEX, TopAbs_EDGE); it.More(); it.Next(), any = true)
        builder.Add(rest, it.Current());
    if (any)
        BRepBndLib::AddOptimal(rest, box, false, false);
}

// The box of the shape's faces, tight (each surface searched for its extremes) or from their control
// points, grown to hold the vertices.
IwStatus ShapeAndVertexBox(const TopoDS_Shape& shape, const std::vector<IwVertex*>& vertices, bool tight,
                           IwExtent3d& box)
{
    std::vector<gp_Pnt> points;
    points.reserve(vertices.size());
    for (const IwVertex* vertex : vertices)
        points.emplace_back(vertex->GetPoint().x, vertex->GetPoint().y, vertex->GetPoint().z);
    Bnd_Box occt;
    if (!shape.IsNull() && tight)
        AddTightBox(shape, points, occt);
    else
    {
        if (!shape.IsNull())
            BRepBndLib::Add(shape, occt, false);
        for (const gp_Pnt& point : points)
            occt.Add(point);
    }
    return ExtentFromOcctBox(occt, box);
}
} // namespace

namespace
{
// The tight box of the B-rep's vertices and a shape standing for it, found once for that shape.
IwStatus TightBox(const IwOcctShape& shape, const std::vector<IwVertex*>& vertices, IwExtent3d& box)
{
    try
    {
        std::lock_guard<std::mutex> lock(shape.boxLock);
        if (!shape.box)
        {
            IwExtent3d found;
            if (ShapeAndVertexBox(shape.shape, vertices, true, found) != IW_SUCCESS)
                return IW_ERR_GENERAL;
            shape.box = found;
        }
        box = *shape.box;
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
} // namespace

IwStatus IwBrep::CalcBoundingBox(IwExtent3d& box) const
{
    box = IwExtent3d();
    if (CheckLinks() != IW_SUCCESS)
        return IW_ERR_GENERAL;
    try
    {
        const std::shared_ptr<const IwOcctShape> shape = OcctShapeForBox(*this);
        const IwStatus status = TightBox(*shape, m_vertices, box);
        if (status == IW_SUCCESS || !shape->forBoxOnly)
            return status;
        // Where an operation's own result gives no box, the B-rep's conversion answers, as it did before.
        return TightBox(*CachedOcctShape(*this), m_vertices, box);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwBrep::CalcLooseBoundingBox(IwExtent3d& box) const
{
    box = IwExtent3d();
    if (CheckLinks() != IW_SUCCESS)
        return IW_ERR_GENERAL;
    try
    {
        Bnd_Box own;
        if (OcctRecordLooseBox(m_faces, m_edges, m_vertices, m_tolerance, own))
            return ExtentFromOcctBox(own, box);
        return ShapeAndVertexBox(CachedOcctShape(*this)->shape, m_vertices, false, box);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwFace::CalcBoundingBox(IwExtent3d& box) const
{
    box = IwExtent3d();
    const IwBrep* brep = GetBrep();
    if (!brep || brep->CheckLinks() != IW_SUCCESS)
        return IW_ERR_GENERAL;
    try
    {
        const std::shared_ptr<const IwOcctShape> cached = CachedOcctShape(*brep);
        const TopoDS_Shape shape = cached->map.FindShape(this);
        if (shape.IsNull())
            return IW_ERR_GENERAL;
        Bnd_Box occt;
        BRepBndLib::AddOptimal(shape, occt, false, false);
        return ExtentFromOcctBox(occt, box);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
