/*
 * Finds the outline curves of a face with OCCT's contour tool and evaluates face normals along an
 * edge; both work on the shape cached for the B-rep. The contour is computed over the surface's
 * rectangular parameter domain, so its lines must then be cut back to the trimmed face. Lines,
 * circles and sides of the domain keep an exact curve and are cut by sampling and bisection, while
 * walked lines are split into runs of inside points and fitted. OCCT failures thrown on the way
 * become IW_ERR_GENERAL.
 */
#include "platform/kernel/IwSilhouette.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctEdgeFaceNormal.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Adaptor2d_Curve2d.hxx>
#include <Adaptor3d_TopolTool.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <Contap_Contour.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <IntSurf_LineOn2S.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
// The number of steps in which a curve's range is searched for crossings of the face boundary. For
// a whole circle one step is 2 pi / 64, about 5.6 degrees.
constexpr int c_Samples = 64;

// The curve is not trimmed: the interval alone bounds it, so its own parameters stay valid.
void AddExact(IwContext& context, const Handle(Geom_Curve) & curve, double first, double last,
              std::vector<IwBSplineCurve*>& curves)
{
    IwCurveGeometry geometry;
    geometry.curve3d = curve;
    geometry.interval = {first, last};
    curves.push_back(new IwBSplineCurve(context, std::move(geometry)));
}

// The parts of [first, last] where the curve lies inside the face, each end found by bisection to well
// below the tolerance.
std::vector<std::pair<double, double>> InsideIntervals(const std::function<bool(double)>& inside, double first,
                                                       double last)
{
    std::vector<std::pair<double, double>> intervals;
    // Keeps a on the side whose state is startInside and b on the other, so the crossing stays
    // between them. A step of 0.1 shrinks below 1e-12 after 37 halvings; the cap of 50 ends the
    // loop where large parameters cannot be resolved that finely.
    auto edge = [&](double a, double b, bool startInside)
    {
        for (int i = 0; i < 50 && b - a > 1e-12; ++i)
        {
            const double m = (a + b) / 2;
            (inside(m) == startInside ? a : b) = m;
        }
        return (a + b) / 2;
    };
    double previous = first;
    bool previousInside = inside(first);
    // The NaN is never read: start is set either here or at the crossing into the face, before any
    // interval is closed.
    double start = previousInside ? first : std::numeric_limits<double>::quiet_NaN();
    for (int i = 1; i <= c_Samples; ++i)
    {
        const double t = first + (last - first) * i / c_Samples;
        const bool now = inside(t);
        // Crossings alternate between entering and leaving, so the intervals come out in rising
        // order and disjoint. On [0, 64] with the inside from 10.3 to 20.6, the changes show at t
        // = 11 and t = 21 and bisection gives (10.3, 20.6).
        if (now != previousInside)
        {
            const double cross = edge(previous, t, previousInside);
            if (now)
                start = cross;
            else
                intervals.emplace_back(start, cross);
        }
        previous = t;
        previousInside = now;
    }
    // A curve still inside at its last sample has no closing crossing, so its interval ends at the
    // range's end.
    if (previousInside)
        intervals.emplace_back(start, last);
    return intervals;
}

// A curve of the contour given exactly, kept over the parts of its range that lie inside the face.
void AddAnalytic(IwContext& context, const Handle(Geom_Curve) & curve, double first, double last,
                 ShapeAnalysis_Surface& analysis, BRepTopAdaptor_FClass2d& classifier, double tolerance,
                 std::vector<IwBSplineCurve*>& curves)
{
    // A point on the boundary (within the tolerance) counts as inside: the outline runs up to the trims
    // and across a closed surface's seam.
    auto inside = [&](double t)
    { return classifier.Perform(analysis.ValueOfUV(curve->Value(t), tolerance)) != TopAbs_OUT; };
    // Stretches of almost no length, as where the curve merely touches the face, give no curve.
    for (const auto& [a, b] : InsideIntervals(inside, first, last))
        if (b - a > 1e-9)
            AddExact(context, curve, a, b, curves);
}

// A walked line of the contour, fitted through its runs of points inside the face.
void AddWalked(IwContext& context, const Contap_Line& line, BRepTopAdaptor_FClass2d& classifier, double tolerance,
               std::vector<IwBSplineCurve*>& curves)
{
    std::vector<gp_Pnt> run;
    // Turns the collected run into one curve and empties it for the next; a single point cannot
    // make a curve and is dropped.
    auto flush = [&]
    {
        if (run.size() >= 2)
        {
            TColgp_Array1OfPnt points(1, static_cast<int>(run.size()));
            for (std::size_t i = 0; i < run.size(); ++i)
                points.SetValue(static_cast<int>(i) + 1, run[i]);
            // The degree may go from 3 to 8 with C2 continuity, and the fit is held to half the
            // tolerance.
            GeomAPI_PointsToBSpline fit(points, 3, 8, GeomAbs_C2, tolerance / 2);
            if (fit.IsDone())
            {
                const Handle(Geom_BSplineCurve) spline = fit.Curve();
                AddExact(context, spline, spline->FirstParameter(), spline->LastParameter(), curves);
            }
        }
        run.clear();
    };
    // An outside point ends the current run, so a line that leaves the face and returns gives
    // separate curves: in, in, in, out, in, in becomes one of three points and one of two.
    for (int i = 1; i <= line.NbPnts(); ++i)
    {
        double u, v;
        line.Point(i).ParametersOnS2(u, v);
        if (classifier.Perform(gp_Pnt2d(u, v)) != TopAbs_OUT)
            run.push_back(line.Point(i).Value());
        else
            flush();
    }
    // The last run has no outside point after it to end it.
    flush();
}

// The range a line of the contour runs over: between its outermost vertices, where it leaves the surface's
// domain; false without two of them.
bool RangeOf(const Contap_Line& line, double& first, double& last)
{
    // Starting from reversed extremes, a line without vertices gives a negative difference and one
    // with a single vertex gives zero; both fail the test below.
    first = std::numeric_limits<double>::max();
    last = -first;
    for (int i = 1; i <= line.NbVertex(); ++i)
    {
        first = std::min(first, line.Vertex(i).ParameterOnLine());
        last = std::max(last, line.Vertex(i).ParameterOnLine());
    }
    return last - first > 1e-12;
}
// A contour along a side of the surface's domain (a torus's equator on its seam): the surface's iso curve
// there, over the part of the side the contour covers.
void AddRestriction(IwContext& context, const Contap_Line& line, const Handle(Geom_Surface) & surface,
                    ShapeAnalysis_Surface& analysis, BRepTopAdaptor_FClass2d& classifier, double tolerance,
                    std::vector<IwBSplineCurve*>& curves)
{
    const Handle(Adaptor2d_Curve2d)& arc = line.Arc();
    if (arc.IsNull())
        return;
    double first = arc->FirstParameter(), last = arc->LastParameter();
    // The vertices narrow the arc's range to the covered part; without two distinct ones the whole
    // arc is used.
    if (double a, b; RangeOf(line, a, b))
        first = a, last = b;
    const gp_Pnt2d start = arc->Value(first), end = arc->Value(last);
    // A constant u means the arc runs along v, and the reverse. If both hold the arc is a point,
    // if neither holds it is slanted, and no iso curve matches in either case.
    const bool alongV = std::abs(start.X() - end.X()) < 1e-9;
    const bool alongU = std::abs(start.Y() - end.Y()) < 1e-9;
    if (alongV == alongU)
        return;
    // A closed surface's seam is a side of the domain twice over; it is taken on the first side only.
    double u1, u2, v1, v2;
    surface->Bounds(u1, u2, v1, v2);
    // On a surface closed in u over 0 … 2 pi, the arc at u = 2 pi is skipped and the one at u = 0
    // gives the curve; otherwise the same outline would be added twice.
    if ((alongV && surface->IsUClosed() && std::abs(start.X() - u2) < 1e-9) ||
        (alongU && surface->IsVClosed() && std::abs(start.Y() - v2) < 1e-9))
        return;
    // An iso curve at fixed u has v as its parameter, and the reverse, so its range comes from the
    // other coordinate of the arc's ends.
    const Handle(Geom_Curve) iso = alongV ? surface->UIso(start.X()) : surface->VIso(start.Y());
    const double a = alongV ? start.Y() : start.X(), b = alongV ? end.Y() : end.X();
    // The arc may run downwards: ends at v = 5 and v = 2 give the range 2 … 5.
    AddAnalytic(context, iso, std::min(a, b), std::max(a, b), analysis, classifier, tolerance, curves);
}
} // namespace

// Curves are appended, and those already in the vector are kept. If OCCT throws partway, the
// curves added before that remain in it although the status is IW_ERR_GENERAL.
IwStatus IwCreateFaceSilhouettes(IwContext& context, const IwFace& face, const IwVector3d& viewPoint, bool perspective,
                                 double tolerance, std::vector<IwBSplineCurve*>& curves)
{
    const std::shared_ptr<const IwOcctShape> cached = CachedOcctShape(*face.GetBrep());
    const TopoDS_Shape found = cached ? cached->map.FindShape(&face) : TopoDS_Shape();
    if (found.IsNull())
        return IW_ERR_GENERAL;
    try
    {
        TopoDS_Face shape = TopoDS::Face(found);
        // Where the surface turns away from the viewer does not depend on which side is outward,
        // so the face is taken forward. Only this local handle changes, not the cached shape.
        shape.Orientation(TopAbs_FORWARD);
        const Handle(BRepAdaptor_Surface) surface = new BRepAdaptor_Surface(shape, true);
        // This tool knows just the rectangle of the face's parameter bounds, not its trimming
        // loops, hence the classifier further down.
        const Handle(Adaptor3d_TopolTool) domain = new Adaptor3d_TopolTool(surface);
        Contap_Contour contour;
        if (perspective)
            contour.Init(gp_Pnt(viewPoint.x, viewPoint.y, viewPoint.z));
        else
            contour.Init(gp_Vec(viewPoint.x, viewPoint.y, viewPoint.z));
        contour.Perform(surface, domain);
        if (!contour.IsDone())
            return IW_ERR_GENERAL;
        const std::size_t before = curves.size();
        if (contour.IsEmpty())
            return IW_EMPTY_RESULT;
        const Handle(Geom_Surface) geometry = BRep_Tool::Surface(shape);
        ShapeAnalysis_Surface analysis(geometry);
        BRepTopAdaptor_FClass2d classifier(shape, tolerance);
        for (int i = 1; i <= contour.NbLines(); ++i)
        {
            const Contap_Line& line = contour.Line(i);
            double first = 0, last = 0;
            switch (line.TypeContour())
            {
            case Contap_Lin:
                // A straight line has no ends of its own, so without two vertices to bound it, it
                // is skipped.
                if (RangeOf(line, first, last))
                    AddAnalytic(context, new Geom_Line(line.Line()), first, last, analysis, classifier, tolerance,
                                curves);
                break;
            case Contap_Circle:
                // The whole turn: where it leaves the face is the classifier's to say.
                AddAnalytic(context, new Geom_Circle(line.Circle()), 0, 2 * M_PI, analysis, classifier, tolerance,
                            curves);
                break;
            case Contap_Walking:
                AddWalked(context, line, classifier, tolerance, curves);
                break;
            case Contap_Restriction:
                AddRestriction(context, line, geometry, analysis, classifier, tolerance, curves);
                break;
            }
        }
        return curves.size() > before ? IW_SUCCESS : IW_EMPTY_RESULT;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

// Samples are appended, one per parameter. A face with an undefined normal leaves no gap: if the
// first of two faces has none, normals[0] belongs to the second, so an index does not identify a
// face.
IwStatus IwEvaluateEdgeFaceNormals(const IwEdge& edge, const std::vector<double>& params,
                                   std::vector<IwEdgeFaceNormals>& samples)
{
    const std::shared_ptr<const IwOcctShape> cached = CachedOcctShape(*edge.GetBrep());
    const TopoDS_Shape edgeShape = cached ? cached->map.FindShape(&edge) : TopoDS_Shape();
    if (edgeShape.IsNull() || edge.IsDegenerate())
        return IW_ERR_GENERAL;
    IwTArray<IwFace*> faces;
    edge.GetFaces(faces);
    try
    {
        // The faces as their solids or shells hold them, so that their normals point as the B-rep's do.
        std::vector<TopoDS_Face> faceShapes;
        for (std::size_t i = 0; i < faces.GetSize(); ++i)
        {
            const TopoDS_Shape shape = cached->map.FindShape(faces[i]);
            if (shape.IsNull())
                continue;
            // IsSame ignores orientation, and the explorer combines a face's orientation with that
            // of the shells and solids around it. The first occurrence found is used.
            for (TopExp_Explorer f(cached->shape, TopAbs_FACE); f.More(); f.Next())
                if (f.Current().IsSame(shape))
                {
                    faceShapes.push_back(TopoDS::Face(f.Current()));
                    break;
                }
        }
        const TopoDS_Edge& occtEdge = TopoDS::Edge(edgeShape);
        double first, last;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(occtEdge, first, last);
        if (curve.IsNull())
            return IW_ERR_GENERAL;
        for (double t : params)
        {
            IwEdgeFaceNormals sample;
            const gp_Pnt p = curve->Value(t);
            sample.point = {p.X(), p.Y(), p.Z()};
            for (const TopoDS_Face& face : faceShapes)
            {
                gp_Dir normal;
                if (OcctEdgeFaceNormal(face, occtEdge, t, normal))
                    sample.normals.push_back({normal.X(), normal.Y(), normal.Z()});
            }
            samples.push_back(std::move(sample));
        }
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
