#include "platform/kernel/occt/OcctFaceBound.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomConvert_BSplineSurfaceToBezierSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColGeom_Array2OfBezierSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>

namespace
{
// How often a piece reaching out of the box is halved both ways before the face is searched after all.
constexpr int c_Splits = 3;

// Parameter-plane curves whose box BndLib_Add2dCurve::Add finds from closed forms or control points, so
// that it holds the curve.
bool CurveBoxHolds(const Handle(Geom2d_Curve)& curve)
{
    switch (Geom2dAdaptor_Curve(curve).GetType())
    {
    case GeomAbs_Line:
    case GeomAbs_Circle:
    case GeomAbs_Ellipse:
    case GeomAbs_Hyperbola:
    case GeomAbs_Parabola:
    case GeomAbs_BezierCurve:
    case GeomAbs_BSplineCurve: return true;
    default: return false;
    }
}

struct ParameterRectangle
{
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
};

// A parameter rectangle holding the one the search takes for the face: the surface's domain for a face
// on its natural bounds, else the box of the face's parameter-plane curves (grown a little past the
// search's own margin) within the domain. False where that box cannot be told so.
bool SearchedRectangle(const TopoDS_Face& face, double u0, double u1, double v0, double v1, ParameterRectangle& out)
{
    out = {u0, u1, v0, v1};
    if (BRep_Tool::NaturalRestriction(face))
        return true;
    TopoDS_Face forward = face;
    forward.Orientation(TopAbs_FORWARD);
    Bnd_Box2d curves;
    for (TopExp_Explorer e(forward, TopAbs_EDGE); e.More(); e.Next())
    {
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), forward, first, last);
        if (curve.IsNull() || !CurveBoxHolds(curve))
            return false;
        BndLib_Add2dCurve::Add(curve, first, last, 0., curves);
    }
    if (curves.IsVoid())
        return false;
    double cu0, cv0, cu1, cv1;
    curves.Get(cu0, cv0, cu1, cv1);
    const double grow = 1e-6 * std::max(cu1 - cu0, cv1 - cv0) + 10 * Precision::PConfusion();
    out = {std::max(u0, cu0 - grow), std::min(u1, cu1 + grow), std::max(v0, cv0 - grow), std::min(v1, cv1 + grow)};
    return out.u0 < out.u1 && out.v0 < out.v1;
}

// The face's (non-periodic) B-spline or Bezier surface over the rectangle the search takes, in Bezier
// pieces; empty where that cannot be told.
std::vector<Handle(Geom_BezierSurface)> Pieces(const TopoDS_Face& face, const BRepAdaptor_Surface& surface)
{
    std::vector<Handle(Geom_BezierSurface)> pieces;
    if (surface.IsUPeriodic() || surface.IsVPeriodic())
        return pieces;
    ParameterRectangle r;
    if (!SearchedRectangle(face, surface.FirstUParameter(), surface.LastUParameter(), surface.FirstVParameter(),
                           surface.LastVParameter(), r))
        return pieces;
    if (surface.GetType() == GeomAbs_BezierSurface)
    {
        Handle(Geom_BezierSurface) piece = Handle(Geom_BezierSurface)::DownCast(surface.Bezier()->Copy());
        piece->Segment(r.u0, r.u1, r.v0, r.v1);
        pieces.push_back(piece);
        return pieces;
    }
    GeomConvert_BSplineSurfaceToBezierSurface split(surface.BSpline(), r.u0, r.u1, r.v0, r.v1,
                                                    Precision::PConfusion());
    TColGeom_Array2OfBezierSurface all(1, split.NbUPatches(), 1, split.NbVPatches());
    split.Patches(all);
    for (int i = all.LowerRow(); i <= all.UpperRow(); ++i)
        for (int j = all.LowerCol(); j <= all.UpperCol(); ++j)
            pieces.push_back(all(i, j));
    return pieces;
}

Bnd_Box PoleBox(const Geom_BezierSurface& piece)
{
    Bnd_Box box;
    const TColgp_Array2OfPnt& poles = piece.Poles();
    for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i)
        for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j)
            box.Add(poles(i, j));
    return box;
}

bool Contains(const Bnd_Box& outer, const Bnd_Box& inner, double margin)
{
    double ix0, iy0, iz0, ix1, iy1, iz1, ox0, oy0, oz0, ox1, oy1, oz1;
    inner.Get(ix0, iy0, iz0, ix1, iy1, iz1);
    outer.Get(ox0, oy0, oz0, ox1, oy1, oz1);
    return ox0 <= ix0 - margin && oy0 <= iy0 - margin && oz0 <= iz0 - margin && ix1 + margin <= ox1 &&
           iy1 + margin <= oy1 && iz1 + margin <= oz1;
}

bool PieceInside(const Handle(Geom_BezierSurface)& piece, const Bnd_Box& box, double margin, int splits)
{
    if (Contains(box, PoleBox(*piece), margin))
        return true;
    if (splits == 0)
        return false;
    for (const auto& [u0, u1] : {std::pair{0.0, 0.5}, std::pair{0.5, 1.0}})
        for (const auto& [v0, v1] : {std::pair{0.0, 0.5}, std::pair{0.5, 1.0}})
        {
            Handle(Geom_BezierSurface) quarter = Handle(Geom_BezierSurface)::DownCast(piece->Copy());
            quarter->Segment(u0, u1, v0, v1);
            if (!PieceInside(quarter, box, margin, splits - 1))
                return false;
        }
    return true;
}
} // namespace

OcctFaceBound::OcctFaceBound(const TopoDS_Face& face, bool pieces)
{
    const BRepAdaptor_Surface surface(face, false);
    m_holds = OcctLooseBoxHolds(surface.GetType());
    if (!m_holds)
        return;
    // The search gives a surface's extremes within a margin of Precision::Confusion(), and faces whose
    // box is that of their edges the edges' extremes within it; an edge lies within its tolerance of the
    // surface. A face whose tight box is its edges' (OcctBoxedByItsEdges) lies within the loose boxes of
    // its edges (closed forms or control points, which hold each curve), found for far less than the box
    // of its surface over the face's parameter bounds.
    const bool byEdges = OcctBoxedByItsEdges(surface.GetType());
    Bnd_Box edgeBox;
    double edges = 0;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
    {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        edges = std::max(edges, BRep_Tool::Tolerance(edge));
        if (byEdges && !BRep_Tool::Degenerated(edge))
            BndLib_Add3dCurve::Add(BRepAdaptor_Curve(edge), 0., edgeBox);
    }
    m_margin = edges + 2 * Precision::Confusion();
    if (!edgeBox.IsVoid())
    {
        m_box = edgeBox;
        m_box.Enlarge(m_margin);
        return;
    }
    if (pieces && (surface.GetType() == GeomAbs_BSplineSurface || surface.GetType() == GeomAbs_BezierSurface))
    {
        try
        {
            m_pieces = Pieces(face, surface);
        }
        catch (const Standard_Failure&)
        {
            m_pieces.clear();
        }
    }
    if (m_pieces.empty())
    {
        BRepBndLib::Add(face, m_box, false);
        m_box.Enlarge(m_margin);
        return;
    }
    for (const Handle(Geom_BezierSurface)& piece : m_pieces)
        m_box.Add(PoleBox(*piece));
    m_box.Enlarge(m_margin);
}

bool OcctFaceBound::Inside(const Bnd_Box& box) const
{
    if (!m_holds)
        return false;
    // A face without geometry to bound adds nothing.
    if (m_box.IsVoid())
        return true;
    if (box.IsVoid())
        return false;
    if (Contains(box, m_box, 0))
        return true;
    if (m_pieces.empty())
        return false;
    return std::all_of(m_pieces.begin(), m_pieces.end(),
                       [&](const Handle(Geom_BezierSurface)& piece) { return PieceInside(piece, box, m_margin, c_Splits); });
}

bool OcctLooseBoxHolds(GeomAbs_SurfaceType type)
{
    switch (type)
    {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder:
    case GeomAbs_Cone:
    case GeomAbs_Sphere:
    case GeomAbs_Torus:
    case GeomAbs_BezierSurface:
    case GeomAbs_BSplineSurface: return true;
    default: return false;
    }
}

bool OcctBoxedByItsEdges(GeomAbs_SurfaceType type)
{
    switch (type)
    {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder:
    case GeomAbs_Cone: return true;
    default: return false;
    }
}
