#pragma once

// Points of the curves and surfaces a made face mostly holds, evaluated directly: lines, circles and ellipses
// in space, trims of one polynomial piece, planes and cylinders. Through OCCT's adaptors such a point costs
// several times its arithmetic (a trim's span cache, virtual calls, a copy of the surface's frame); the
// values here differ from the adaptors' only by their rounding, which each bounds through the size of the
// terms it sums. Only kernel sources include this.

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_XY.hxx>
#include <gp_XYZ.hxx>

#include <array>
#include <optional>

// A line, circle or ellipse in space, or a trimmed one's basis: at t, `at + along * t` (a line) or
// `at + along * cos t + across * sin t`.
class OcctPlainCurve
{
public:
    static std::optional<OcctPlainCurve> Of(const Handle(Geom_Curve) & curve);

    gp_XYZ Value(double t) const;
    // The largest coordinate any term of a point over [first, last] has, and so at most the point's own.
    double Size(double first, double last) const;

private:
    bool m_conic = false;
    gp_XYZ m_at, m_along, m_across;
};

// A trim of one polynomial piece, not rational: a Bezier curve, or a B-spline of one span (its poles one more
// than its degree), or a trimmed one's basis. Its poles are kept times their binomial coefficients, for the
// Bernstein form's nested evaluation.
class OcctPlainTrim
{
public:
    static std::optional<OcctPlainTrim> Of(const Handle(Geom2d_Curve) & trim);

    gp_XY Value(double t) const;
    // The largest coordinate of its poles or the sum of its Taylor coefficients' at its start, as OCCT
    // evaluates it: no point of it over its span, nor any term summed for one here or there, is larger.
    double Size() const { return m_size; }

private:
    // OCCT's most poles of a curve in the plane (its highest degree, 25, and one).
    static constexpr int c_MostPoles = 26;
    std::array<gp_XY, c_MostPoles> m_scaled;
    int m_degree = 0;
    double m_from = 0, m_width = 1, m_size = 0;
};

// A plane or a cylinder, unplaced, or a rectangular trimmed one's basis: at (u, v), `at + u x + v y` or
// `at + r (x cos u + y sin u) + v z`.
class OcctPlainSurface
{
public:
    static std::optional<OcctPlainSurface> Of(const Handle(Geom_Surface) & surface);

    gp_XYZ Value(const gp_XY& uv) const;
    // The largest coordinate any term of a point at parameters no larger than `reach` has, together with how
    // far a rounding of the parameters by a unit of theirs moves the point (the surface's stretch over them):
    // its point's rounding and that of the parameters carried onto it.
    double Size(double reach) const;

private:
    bool m_cylinder = false;
    gp_XYZ m_at, m_x, m_y, m_z;
    double m_radius = 0;
};
