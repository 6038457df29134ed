/*
 * Recognises circular arcs in rational quadratic B-splines, in space or in the plane. The spline
 * is cut into Bézier segments over the asked range, each segment's circle is worked out from its
 * three poles and weights, and the arcs are joined while they share one circle and one turning
 * direction. One segment that fails empties the whole answer, so the caller gets the arc of the
 * full range or nothing.
 */
#include "platform/kernel/occt/OcctCircleArcs.h"

#include <Geom2dConvert_BSplineCurveToBezierCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <GeomConvert_BSplineCurveToBezierCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColGeom2d_Array1OfBezierCurve.hxx>
#include <TColGeom_Array1OfBezierCurve.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct QuadraticSegment
{
    gp_Pnt p0, p1, p2;
    double w0, w1, w2;
};

// The circle of one segment: its ends lie on it and the middle pole is where its tangents at the ends
// meet. A conic is fixed by its two ends, their tangents and one more point, so when the tangents are
// equally long and the segment's middle point lies on that circle, the segment is the arc.
std::optional<CircleArcForm> ArcOfSegment(const QuadraticSegment& s, double tolerance)
{
    const gp_Vec tangent(s.p0, s.p1), chord(s.p0, s.p2);
    const double side = tangent.Magnitude(), across = chord.Magnitude();
    // A positive middle weight keeps the curve inside the triangle of its poles, on the shorter
    // arc between the ends. Written as a negation, the test refuses NaN too.
    if (!(s.w1 > 0) || side <= tolerance || across <= tolerance || std::abs(side - s.p1.Distance(s.p2)) > tolerance)
        return std::nullopt;
    const gp_Vec axis = tangent.Crossed(chord);
    // The angle between tangent and chord is half the arc's sweep.
    const double cosHalf = std::min(1.0, across / (2 * side));
    const double sinHalf = std::sqrt(1 - cosHalf * cosHalf);
    // Poles in a line give a half angle of zero and so no finite radius, and a zero axis could not
    // be normalised below.
    if (sinHalf <= 0 || axis.Magnitude() <= 0)
        return std::nullopt;
    // A quarter of the unit circle from (1,0) over (1,1) to (0,1) has side 1 and chord 1.414, so
    // cosHalf is 0.707, the radius 1 and the sweep pi/2.
    const double radius = side * cosHalf / sinHalf;
    const gp_Vec inward = axis.Crossed(tangent).Normalized();
    const gp_Pnt centre = s.p0.Translated(inward * radius);
    const double sum = s.w0 + 2 * s.w1 + s.w2;
    const gp_Pnt middle((s.w0 * s.p0.XYZ() + 2 * s.w1 * s.p1.XYZ() + s.w2 * s.p2.XYZ()) / sum);
    // The poles alone do not make an arc: with end weights 1, that quarter's middle point lies at
    // distance 1 from the centre for a middle weight of 0.707, but at 1.06 for a middle weight of
    // 1.
    if (std::abs(middle.Distance(centre) - radius) > tolerance ||
        std::abs(s.p2.Distance(centre) - radius) > tolerance)
        return std::nullopt;
    return CircleArcForm{gp_Ax2(centre, gp_Dir(axis), gp_Dir(-inward)), radius, 2 * std::acos(cosHalf)};
}

std::optional<CircleArcForm> ArcOfSegments(const std::vector<QuadraticSegment>& segments, double tolerance)
{
    std::optional<CircleArcForm> whole;
    for (const QuadraticSegment& segment : segments)
    {
        const std::optional<CircleArcForm> arc = ArcOfSegment(segment, tolerance);
        if (!arc)
            return std::nullopt;
        if (!whole)
        {
            whole = arc;
            continue;
        }
        // Every segment on the same circle, turning the same way.
        const double tilt =
            gp_Vec(arc->frame.Direction()).Crossed(gp_Vec(whole->frame.Direction())).Magnitude() * whole->radius;
        // `tilt` is the sine between the axes times the radius, a length that compares with the
        // tolerance. Opposite axes give zero as well, hence the dot product.
        if (arc->frame.Location().Distance(whole->frame.Location()) > tolerance ||
            std::abs(arc->radius - whole->radius) > tolerance || tilt > tolerance ||
            arc->frame.Direction().Dot(whole->frame.Direction()) < 0)
            return std::nullopt;
        // The frame stays the first segment's, so its x direction still points at the start of the
        // range; four quarter arcs add up to 2 pi.
        whole->sweep += arc->sweep;
    }
    return whole;
}

template <class Converter, class Arcs, class Spline>
std::optional<CircleArcForm> Recognise(const Spline& spline, double first, double last, double tolerance,
                                       const auto& lift)
{
    // Without differing weights a quadratic segment is a parabola or a line, never a circle.
    if (spline.IsNull() || spline->Degree() != 2 || !spline->IsRational() || !(last > first))
        return std::nullopt;
    try
    {
        Converter converter(spline, first, last, 1e-12);
        Arcs arcs(1, converter.NbArcs());
        converter.Arcs(arcs);
        std::vector<QuadraticSegment> segments;
        for (int i = arcs.Lower(); i <= arcs.Upper(); ++i)
        {
            const auto& arc = arcs(i);
            if (arc->Degree() != 2)
                return std::nullopt;
            segments.push_back({lift(arc->Pole(1)), lift(arc->Pole(2)), lift(arc->Pole(3)), arc->Weight(1),
                                arc->Weight(2), arc->Weight(3)});
        }
        return ArcOfSegments(segments, tolerance);
    }
    catch (const Standard_Failure&)
    {
        return std::nullopt;
    }
}
} // namespace

std::optional<CircleArcForm> CircleArcOf(const Handle(Geom_BSplineCurve) & spline, double first, double last,
                                         double tolerance)
{
    return Recognise<GeomConvert_BSplineCurveToBezierCurve, TColGeom_Array1OfBezierCurve>(
        spline, first, last, tolerance, [](const gp_Pnt& p) { return p; });
}

// In the plane z = 0 a clockwise curve gets its axis along -z, and its sweep stays positive.
std::optional<CircleArcForm> CircleArcOf(const Handle(Geom2d_BSplineCurve) & spline, double first, double last,
                                         double tolerance)
{
    return Recognise<Geom2dConvert_BSplineCurveToBezierCurve, TColGeom2d_Array1OfBezierCurve>(
        spline, first, last, tolerance, [](const gp_Pnt2d& p) { return gp_Pnt(p.X(), p.Y(), 0); });
}
