/*
 * Copies the numbers of a line, circle, ellipse, one-piece polynomial trim, plane or cylinder out
 * of its OCCT object, then evaluates points from those numbers alone. Each Of looks through one
 * trimming wrapper, compares the exact type beneath and gives nothing for other types, so a caller
 * needs another way for those. Value takes the basis's own parameters and checks no range. Size
 * gives the magnitude from which the rounding of such a point can be bounded.
 */
#include "platform/kernel/occt/OcctPlainPoints.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>

namespace
{
// The object of exactly this type, or null: a type compared spares the cast's search of the hierarchy.
template <class T, class Base> const T* Exactly(const Base* object)
{
    // A null object gives null, so a null handle falls through every test of an Of to its nullopt.
    // A class derived from T is refused too, since it could evaluate differently.
    return object && object->DynamicType() == STANDARD_TYPE(T) ? static_cast<const T*>(object) : nullptr;
}

double Largest(const gp_XYZ& v)
{
    return std::max({std::abs(v.X()), std::abs(v.Y()), std::abs(v.Z())});
}
} // namespace

std::optional<OcctPlainCurve> OcctPlainCurve::Of(const Handle(Geom_Curve) & curve)
{
    const Geom_Curve* basis = curve.get();
    if (const auto* trimmed = Exactly<Geom_TrimmedCurve>(basis))
        basis = trimmed->BasisCurve().get();
    OcctPlainCurve plain;
    if (const auto* line = Exactly<Geom_Line>(basis))
    {
        plain.m_at = line->Position().Location().XYZ();
        plain.m_along = line->Position().Direction().XYZ();
        return plain;
    }
    const gp_Ax2* axes = nullptr;
    double major = 0, minor = 0;
    if (const auto* circle = Exactly<Geom_Circle>(basis))
    {
        axes = &circle->Position();
        major = minor = circle->Radius();
    }
    else if (const auto* ellipse = Exactly<Geom_Ellipse>(basis))
    {
        axes = &ellipse->Position();
        major = ellipse->MajorRadius();
        minor = ellipse->MinorRadius();
    }
    else
        return std::nullopt;
    plain.m_conic = true;
    plain.m_at = axes->Location().XYZ();
    // With the radii folded into the axes a point needs no other factor: for radii 3 and 2 along x
    // and y, t = 0 gives at + (3, 0, 0) and t = pi/2 gives at + (0, 2, 0).
    plain.m_along = major * axes->XDirection().XYZ();
    plain.m_across = minor * axes->YDirection().XYZ();
    return plain;
}

gp_XYZ OcctPlainCurve::Value(double t) const
{
    if (!m_conic)
        return m_at + t * m_along;
    double sine = 0, cosine = 0;
    ::sincos(t, &sine, &cosine);
    return m_at + cosine * m_along + sine * m_across;
}

double OcctPlainCurve::Size(double first, double last) const
{
    // A line's term grows with the parameter's magnitude, so the end farther from zero decides:
    // over [-5, 2] it is 5. A conic's sine and cosine never exceed one, so its range does not
    // matter.
    if (!m_conic)
        return Largest(m_at) + std::max(std::abs(first), std::abs(last)) * Largest(m_along);
    return Largest(m_at) + Largest(m_along) + Largest(m_across);
}

std::optional<OcctPlainTrim> OcctPlainTrim::Of(const Handle(Geom2d_Curve) & trim)
{
    const Geom2d_Curve* basis = trim.get();
    if (const auto* trimmed = Exactly<Geom2d_TrimmedCurve>(basis))
        basis = trimmed->BasisCurve().get();
    OcctPlainTrim plain;
    const TColgp_Array1OfPnt2d* poles = nullptr;
    if (const auto* bezier = Exactly<Geom2d_BezierCurve>(basis))
    {
        if (bezier->IsRational())
            return std::nullopt;
        poles = &bezier->Poles();
    }
    else if (const auto* spline = Exactly<Geom2d_BSplineCurve>(basis))
    {
        // Two knots with degree + 1 poles force full multiplicity at both ends, so the poles are
        // the Bernstein ones: a cubic's 4 poles need 8 knots counted with multiplicity, 4 at each
        // end.
        if (spline->IsRational() || spline->IsPeriodic() || spline->NbKnots() != 2 ||
            spline->NbPoles() != spline->Degree() + 1)
            return std::nullopt;
        poles = &spline->Poles();
        plain.m_from = spline->Knot(1);
        plain.m_width = spline->Knot(2) - spline->Knot(1);
        // Value divides by the width; the negated test turns away a NaN as well as zero.
        if (!(plain.m_width > 0))
            return std::nullopt;
    }
    else
        return std::nullopt;
    const int degree = poles->Length() - 1;
    // Degree 25 fills the 26 entries of both arrays; one more would write past them.
    if (degree >= c_MostPoles)
        return std::nullopt;
    std::array<gp_XY, c_MostPoles> differences;
    plain.m_degree = degree;
    double binomial = 1;
    for (int i = 0; i <= degree; ++i)
    {
        const gp_XY& pole = (*poles)(poles->Lower() + i).XY();
        plain.m_scaled[i] = binomial * pole;
        plain.m_size = std::max({plain.m_size, std::abs(pole.X()), std::abs(pole.Y())});
        differences[i] = pole;
        // Steps to the next binomial coefficient without factorials: for degree 3 the factors run
        // 1, 3, 3, 1.
        binomial = binomial * (degree - i) / (i + 1);
    }
    // OCCT evaluates the piece from its Taylor coefficients at the start, the poles' k-th differences times
    // the binomial coefficients: those it sums may be larger than the poles.
    double sum = 0;
    binomial = 1;
    for (int k = 0; k <= degree; ++k)
    {
        sum += binomial * std::max(std::abs(differences[0].X()), std::abs(differences[0].Y()));
        // The differences are taken in place, one fewer each round, so entry 0 holds the k-th
        // difference at the start. Poles 0, 1, 0 in one coordinate give 0, 1, -2 there, and the
        // sum is 0 + 2 * 1 + 1 * 2 = 4, four times the largest pole.
        for (int i = 0; i < degree - k; ++i)
            differences[i] = differences[i + 1] - differences[i];
        binomial = binomial * (degree - k) / (k + 1);
    }
    plain.m_size = std::max(plain.m_size, sum);
    return plain;
}

gp_XY OcctPlainTrim::Value(double t) const
{
    // The Bernstein form nested: each step's terms are the poles' shares at s, none larger than the poles.
    const double s = (t - m_from) / m_width, rest = 1 - s;
    if (m_degree == 0)
        return m_scaled[0];
    gp_XY sum = rest * m_scaled[0];
    double power = 1;
    for (int i = 1; i < m_degree; ++i)
    {
        power *= s;
        // Each round multiplies all earlier terms by `rest` once more, which gives every pole its
        // right power. For degree 2 the sum becomes rest * (rest * P0 + s * 2 P1), and the return
        // adds s * s * P2.
        sum = rest * (sum + power * m_scaled[i]);
    }
    return sum + power * s * m_scaled[m_degree];
}

std::optional<OcctPlainSurface> OcctPlainSurface::Of(const Handle(Geom_Surface) & surface)
{
    const Geom_Surface* basis = surface.get();
    if (const auto* trimmed = Exactly<Geom_RectangularTrimmedSurface>(basis))
        basis = trimmed->BasisSurface().get();
    OcctPlainSurface plain;
    const gp_Ax3* axes = nullptr;
    if (const auto* plane = Exactly<Geom_Plane>(basis))
        axes = &plane->Position();
    else if (const auto* cylinder = Exactly<Geom_CylindricalSurface>(basis))
    {
        axes = &cylinder->Position();
        plain.m_cylinder = true;
        plain.m_radius = cylinder->Radius();
    }
    else
        return std::nullopt;
    plain.m_at = axes->Location().XYZ();
    plain.m_x = axes->XDirection().XYZ();
    // Read from the frame, not worked out as z cross x: a gp_Ax3 may be left-handed, and the
    // surface would then be mirrored.
    plain.m_y = axes->YDirection().XYZ();
    plain.m_z = axes->Direction().XYZ();
    return plain;
}

gp_XYZ OcctPlainSurface::Value(const gp_XY& uv) const
{
    if (!m_cylinder)
        return m_at + uv.X() * m_x + uv.Y() * m_y;
    double sine = 0, cosine = 0;
    ::sincos(uv.X(), &sine, &cosine);
    return m_at + m_radius * (cosine * m_x + sine * m_y) + uv.Y() * m_z;
}

double OcctPlainSurface::Size(double reach) const
{
    // A plane's point moves by at most a unit along each of x and y for a unit of u and v; a cylinder's by
    // its radius along u and a unit along v.
    if (!m_cylinder)
        return Largest(m_at) + 4 * reach;
    // The radius and the first `reach` are the point's terms, the product is the parameters'
    // rounding carried onto it: radius 10 and reach 6 add 10 + 6 + 11 * 6 = 82 to the location's
    // share.
    return Largest(m_at) + m_radius + reach + (m_radius + 1) * reach;
}
