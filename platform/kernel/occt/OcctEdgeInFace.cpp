#include "platform/kernel/occt/OcctEdgeInFace.h"

#include "platform/kernel/occt/OcctPlainPoints.h"
#include "platform/kernel/occt/OcctTraceMeasures.h"

#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TFace.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// The intervals between the checker's parameters.
constexpr int c_CheckerIntervals = c_CheckerPoints - 1;
// Where the checker evaluates the trim as a line or circle in space instead of the surface at the trim's
// point, the two distances differ by the rounding of coordinates this large, a few units in the last place:
// a millionth of a millionth of them (and of a unit, for small ones), some ten thousand units in the last place,
// keeps every distance counted here at least as far from the tolerance as the checker's.
constexpr double c_EvaluationRounding = 1e-12;
// The rounding of a gap told in closed form, its terms each a few units in the last place of the coordinates:
// kept above it, a gap told so lies within the tolerance at each of the checker's points by the margin above.
constexpr double c_GapRounding = 1e-13;

// The shape of exactly this type, or null: a type compared spares the cast's search of the hierarchy.
template <class T, class Base> const T* Exactly(const Base* shape)
{
    return shape && shape->DynamicType() == STANDARD_TYPE(T) ? static_cast<const T*>(shape) : nullptr;
}

// Whether [first, last] lies within the curve's own interval as the checker asks it (of a trimmed curve, its
// basis'), which otherwise takes no reference or stops at the trim.
template <class Trimmed, class Curve>
bool HeldWithinCurve(const Handle(Curve) & curve, double first, double last)
{
    Handle(Curve) basis = curve;
    if (const Trimmed* trimmed = Exactly<Trimmed>(curve.get()))
        basis = trimmed->BasisCurve();
    const double eps = Precision::PConfusion();
    if (basis->IsPeriodic())
        return !(last - first > basis->Period() + eps);
    return !(first < basis->FirstParameter() - eps || last > basis->LastParameter() + eps);
}

// A line or circle in space as a function of its parameter: at t, `at + along * t` (a line) or
// `at + along * cos t + across * sin t` (a circle, its parameter an angle).
struct Conic
{
    bool circle = false;
    gp_XYZ at;
    gp_XYZ along;
    gp_XYZ across;
};

// A curve, or a trimmed one's basis, of exactly this type.
template <class T, class Trimmed, class Curve> const T* BasisOf(const Handle(Curve) & curve)
{
    if (const Trimmed* trimmed = Exactly<Trimmed>(curve.get()))
        return Exactly<T>(trimmed->BasisCurve().get());
    return Exactly<T>(curve.get());
}

// The edge's curve in space where it is a line or a circle.
std::optional<Conic> ConicOf(const Handle(Geom_Curve) & curve)
{
    if (const Geom_Line* line = BasisOf<Geom_Line, Geom_TrimmedCurve>(curve))
        return Conic{false, line->Position().Location().XYZ(), line->Position().Direction().XYZ(), {}};
    if (const Geom_Circle* circle = BasisOf<Geom_Circle, Geom_TrimmedCurve>(curve))
    {
        const gp_Ax2& axes = circle->Position();
        return Conic{true, axes.Location().XYZ(), circle->Radius() * axes.XDirection().XYZ(),
                     circle->Radius() * axes.YDirection().XYZ()};
    }
    return std::nullopt;
}

// The circle of radius r about `center` in the directions x and y, entered at the angle `phase` and run the
// way `sense` gives (the sign of the parameter's step): at t its angle is phase + sense t.
Conic CircleFrom(const gp_XYZ& center, double r, const gp_XYZ& x, const gp_XYZ& y, double phase, double sense)
{
    const double c = std::cos(phase), s = std::sin(phase);
    return Conic{true, center, r * (c * x + s * y), r * sense * (c * y - s * x)};
}

// The trim's image on the surface where it is a line or a circle, parameter for parameter: any line or circle
// on a plane, and the lines of constant u or v on a cylinder (a ruling, or a circle) and on a torus
// (circles).
std::optional<Conic> ImageOf(const Handle(Geom2d_Curve) & trim, const Handle(Geom_Surface) & surface)
{
    const Geom_Surface* basis = surface.get();
    if (const auto* trimmed = Exactly<Geom_RectangularTrimmedSurface>(basis))
        basis = trimmed->BasisSurface().get();
    const Geom2d_Line* line = BasisOf<Geom2d_Line, Geom2d_TrimmedCurve>(trim);
    const Geom2d_Circle* circle = line ? nullptr : BasisOf<Geom2d_Circle, Geom2d_TrimmedCurve>(trim);
    if (!line && !circle)
        return std::nullopt;
    if (const auto* plane = Exactly<Geom_Plane>(basis))
    {
        const gp_Ax3& axes = plane->Position();
        const gp_XYZ o = axes.Location().XYZ(), x = axes.XDirection().XYZ(), y = axes.YDirection().XYZ();
        const auto inPlane = [&](const gp_XY& uv) { return uv.X() * x + uv.Y() * y; };
        if (line)
            return Conic{false, o + inPlane(line->Location().XY()), inPlane(line->Direction().XY()), {}};
        const gp_Ax22d& position = circle->Position();
        return Conic{true, o + inPlane(position.Location().XY()),
                     circle->Radius() * inPlane(position.XDirection().XY()),
                     circle->Radius() * inPlane(position.YDirection().XY())};
    }
    if (!line)
        return std::nullopt;
    const gp_XY p = line->Location().XY(), d = line->Direction().XY();
    // Only a direction along u or v, exactly: another runs round the surface in a spiral.
    const bool alongU = d.Y() == 0.0 && std::abs(d.X()) == 1.0;
    const bool alongV = d.X() == 0.0 && std::abs(d.Y()) == 1.0;
    if (!alongU && !alongV)
        return std::nullopt;
    if (const auto* cylinder = Exactly<Geom_CylindricalSurface>(basis))
    {
        const gp_Ax3& axes = cylinder->Position();
        const gp_XYZ o = axes.Location().XYZ(), x = axes.XDirection().XYZ(), y = axes.YDirection().XYZ(),
                     z = axes.Direction().XYZ();
        const double r = cylinder->Radius();
        if (alongU)
            return CircleFrom(o + p.Y() * z, r, x, y, p.X(), d.X());
        const gp_XYZ radial = r * (std::cos(p.X()) * x + std::sin(p.X()) * y);
        return Conic{false, o + radial + p.Y() * z, d.Y() * z, {}};
    }
    if (const auto* torus = Exactly<Geom_ToroidalSurface>(basis))
    {
        const gp_Ax3& axes = torus->Position();
        const gp_XYZ o = axes.Location().XYZ(), x = axes.XDirection().XYZ(), y = axes.YDirection().XYZ(),
                     z = axes.Direction().XYZ();
        const double big = torus->MajorRadius(), small = torus->MinorRadius();
        if (alongU)
            return CircleFrom(o + small * std::sin(p.Y()) * z, big + small * std::cos(p.Y()), x, y, p.X(),
                              d.X());
        const gp_XYZ radial = std::cos(p.X()) * x + std::sin(p.X()) * y;
        return CircleFrom(o + big * radial, small, radial, z, p.Y(), d.Y());
    }
    return std::nullopt;
}

double LargestCoordinate(const gp_XYZ& v)
{
    return std::max({std::abs(v.X()), std::abs(v.Y()), std::abs(v.Z())});
}

// Whether the trim's image lies nearer to the edge's curve than `tolerance` everywhere over [first, last],
// told in closed form where both are lines or both circles run by the same angle, by more than the rounding
// the checker's evaluations and its parameters bring. Between two lines the gap runs along an affine function
// of the parameter, so its length, convex, is greatest at an end; between two circles it is a constant plus
// a combination of the angle's cosine and sine, no longer than the constant's length and the combination's
// largest added. False where neither tells.
bool WithinInClosedForm(const Handle(Geom_Curve) & curve, const Handle(Geom2d_Curve) & trim, double first,
                        double last, const Handle(Geom_Surface) & surface, double tolerance)
{
    const std::optional<Conic> edge = ConicOf(curve);
    const std::optional<Conic> image = edge ? ImageOf(trim, surface) : std::nullopt;
    if (!image || image->circle != edge->circle)
        return false;
    const gp_XYZ at = edge->at - image->at, along = edge->along - image->along;
    double gap = 0.0;
    double size = 1.0;
    if (edge->circle)
    {
        // The combination's largest length: the root of the larger eigenvalue of the two vectors' Gram
        // matrix.
        const gp_XYZ across = edge->across - image->across;
        const double a = along.SquareModulus(), b = along.Dot(across), c = across.SquareModulus();
        gap = at.Modulus() + std::sqrt(0.5 * (a + c) + std::hypot(0.5 * (a - c), b));
        size = std::max(size, LargestCoordinate(edge->at) + edge->along.Modulus() + edge->across.Modulus());
    }
    else
    {
        gap = std::max((at + first * along).Modulus(), (at + last * along).Modulus()) +
              along.Modulus() * 1e-15 * std::max({std::abs(first), std::abs(last), 1.0});
        size = std::max({size, LargestCoordinate(edge->at + first * edge->along),
                         LargestCoordinate(edge->at + last * edge->along)});
    }
    return gap + (c_EvaluationRounding + c_GapRounding) * size < tolerance;
}

// The same where the edge's curve, the trim and the surface are evaluated directly (occt/OcctPlainPoints):
// the margin holds the rounding of both evaluations, of the checker's adaptors and of these, by the size of
// every term either sums. False where they are not all such or a point is not nearer so.
bool PlainlyWithinAtCheckerPoints(const Handle(Geom_Curve) & curve, double from, double to,
                                  const Handle(Geom2d_Curve) & trim, const Handle(Geom_Surface) & surface,
                                  double tolerance)
{
    const std::optional<OcctPlainCurve> edge = OcctPlainCurve::Of(curve);
    const std::optional<OcctPlainTrim> onTrim = edge ? OcctPlainTrim::Of(trim) : std::nullopt;
    const std::optional<OcctPlainSurface> onSurface = onTrim ? OcctPlainSurface::Of(surface) : std::nullopt;
    if (!onSurface)
        return false;
    const double margin =
        c_EvaluationRounding * (1.0 + edge->Size(from, to) + onSurface->Size(onTrim->Size()));
    for (int i = 0; i <= c_CheckerIntervals; ++i)
    {
        const double t = CheckerParameter(from, to, i, c_CheckerPoints);
        if (!((edge->Value(t) - onSurface->Value(onTrim->Value(t))).Modulus() + margin < tolerance))
            return false;
    }
    return true;
}

// Whether the trim on the surface lies nearer to the edge's curve than `tolerance` at each of the checker's
// parameters, by more than their rounding.
bool WithinAtCheckerPoints(const GeomAdaptor_Curve& edge, const Handle(Geom2d_Curve) & trim, double first,
                           double last, const GeomAdaptor_Surface& surface, double tolerance)
{
    const Geom2dAdaptor_Curve onSurface(trim, first, last);
    const double from = edge.FirstParameter(), to = edge.LastParameter();
    for (int i = 0; i <= c_CheckerIntervals; ++i)
    {
        const double t = CheckerParameter(from, to, i, c_CheckerPoints);
        const gp_Pnt point = edge.Value(t);
        const gp_Pnt2d uv = onSurface.Value(t);
        const gp_Pnt other = surface.Value(uv.X(), uv.Y());
        const double size = std::max({std::abs(point.X()), std::abs(point.Y()), std::abs(point.Z()), 1.0});
        if (!(point.Distance(other) + c_EvaluationRounding * size < tolerance))
            return false;
    }
    return true;
}
} // namespace

bool TrimsLieOnEdge(const TopoDS_Edge& edge, const TopoDS_Face& face, const OcctTraceMeasures* measured)
{
    const BRep_TEdge* tedge = Exactly<BRep_TEdge>(edge.TShape().get());
    const BRep_TFace* tface = Exactly<BRep_TFace>(face.TShape().get());
    if (!tedge || !tface || tface->Surface().IsNull() || !tedge->SameParameter() || !tedge->SameRange() ||
        tedge->Degenerated())
        return false;
    // The checker's reference: the first curve in space the edge holds (a curve in space, and a trim below,
    // each a geometric representation).
    const BRep_GCurve* reference = nullptr;
    for (const Handle(BRep_CurveRepresentation) & representation : tedge->Curves())
        if (representation->IsCurve3D() && !representation->Curve3D().IsNull())
        {
            reference = static_cast<const BRep_GCurve*>(representation.get());
            break;
        }
    // Placed geometry the checker transforms, the points here would have to follow.
    if (!reference || !edge.Location().IsIdentity() || !reference->Location().IsIdentity() ||
        !face.Location().IsIdentity() || !tface->Location().IsIdentity())
        return false;
    double first = 0, last = 0;
    reference->Range(first, last);
    if (!(first < last) || !HeldWithinCurve<Geom_TrimmedCurve>(reference->Curve3D(), first, last))
        return false;
    const Handle(Geom_Surface)& surface = tface->Surface();
    const double tolerance = tedge->Tolerance();
    // The adaptors are set up only for a trim not measured already.
    std::optional<GeomAdaptor_Curve> curve;
    std::optional<GeomAdaptor_Surface> onSurface;
    const auto within = [&](const Handle(Geom2d_Curve) & trim, double from, double to)
    {
        if (measured && measured->LiesWithin(reference->Curve3D(), first, last, trim, surface, tolerance))
            return true;
        if (WithinInClosedForm(reference->Curve3D(), trim, first, last, surface, tolerance) ||
            PlainlyWithinAtCheckerPoints(reference->Curve3D(), first, last, trim, surface, tolerance))
            return true;
        if (!curve)
        {
            curve.emplace(reference->Curve3D(), first, last);
            onSurface.emplace(surface);
        }
        return WithinAtCheckerPoints(*curve, trim, from, to, *onSurface, tolerance);
    };
    const double eps = Precision::PConfusion();
    bool trimFound = false;
    for (const Handle(BRep_CurveRepresentation) & representation : tedge->Curves())
    {
        if (representation.get() == reference ||
            !representation->IsCurveOnSurface(surface, TopLoc_Location()))
            continue;
        trimFound = true;
        double from = 0, to = 0;
        static_cast<const BRep_GCurve*>(representation.get())->Range(from, to);
        // A trim held over another interval the checker compares by projecting points, or refuses.
        if (std::abs(from - first) > eps || std::abs(to - last) > eps ||
            !HeldWithinCurve<Geom2d_TrimmedCurve>(representation->PCurve(), from, to))
            return false;
        if (!within(representation->PCurve(), from, to) ||
            (representation->IsCurveOnClosedSurface() && !within(representation->PCurve2(), from, to)))
            return false;
    }
    // Without a trim on the face the checker projects the edge onto a plane.
    return trimFound;
}
