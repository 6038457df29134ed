#include "platform/kernel/occt/OcctExactTraceBound.h"

#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>

#include <algorithm>
#include <cmath>

namespace
{
// A curve in space, or in a parameter plane, as d + a cos t + b sin t + e t.
template <class XY>
struct Form
{
    XY d, a, b, e;
};
using Form3d = Form<gp_XYZ>;
using Form2d = Form<gp_XY>;

// The largest coordinate of any term, the linear one at the farthest parameter `reach`.
template <class XY>
double SizeOf(const Form<XY>& form, double reach)
{
    return std::max({form.d.Modulus(), form.a.Modulus(), form.b.Modulus(), form.e.Modulus() * reach});
}

std::optional<Form3d> FormOf(const Handle(Geom_Curve) & curve)
{
    const Handle(Standard_Type)& type = curve->DynamicType();
    if (type == STANDARD_TYPE(Geom_Line))
    {
        const gp_Ax1& axis = static_cast<const Geom_Line&>(*curve).Position();
        return Form3d{axis.Location().XYZ(), {}, {}, axis.Direction().XYZ()};
    }
    if (type == STANDARD_TYPE(Geom_Circle))
    {
        const auto& circle = static_cast<const Geom_Circle&>(*curve);
        const gp_Ax2& frame = circle.Position();
        const double r = circle.Radius();
        return Form3d{frame.Location().XYZ(), r * frame.XDirection().XYZ(), r * frame.YDirection().XYZ(), {}};
    }
    return std::nullopt;
}

std::optional<Form2d> FormOf(const Handle(Geom2d_Curve) & curve)
{
    const Handle(Standard_Type)& type = curve->DynamicType();
    if (type == STANDARD_TYPE(Geom2d_Line))
    {
        const gp_Ax2d& axis = static_cast<const Geom2d_Line&>(*curve).Position();
        return Form2d{axis.Location().XY(), {}, {}, axis.Direction().XY()};
    }
    if (type == STANDARD_TYPE(Geom2d_Circle))
    {
        const auto& circle = static_cast<const Geom2d_Circle&>(*curve);
        const gp_Ax22d& frame = circle.Position();
        const double r = circle.Radius();
        return Form2d{frame.Location().XY(), r * frame.XDirection().XY(), r * frame.YDirection().XY(), {}};
    }
    return std::nullopt;
}

// The trace in space, and the largest coordinate met on the way; nothing where the surface's map does not
// keep the form (a cylinder keeps it only along its axis or around it).
std::optional<Form3d> FormOnSurface(const Form2d& uv, const Handle(Geom_Surface) & surface, double reach,
                                    double& size)
{
    const Handle(Standard_Type)& type = surface->DynamicType();
    if (type == STANDARD_TYPE(Geom_Plane))
    {
        const gp_Ax3& frame = static_cast<const Geom_Plane&>(*surface).Position();
        const gp_XYZ o = frame.Location().XYZ(), x = frame.XDirection().XYZ(), y = frame.YDirection().XYZ();
        size = std::max(size, o.Modulus());
        const auto map = [&](const gp_XY& p) { return p.X() * x + p.Y() * y; };
        return Form3d{o + map(uv.d), map(uv.a), map(uv.b), map(uv.e)};
    }
    if (type != STANDARD_TYPE(Geom_CylindricalSurface) || uv.a.Modulus() != 0 || uv.b.Modulus() != 0)
        return std::nullopt;
    const auto& cylinder = static_cast<const Geom_CylindricalSurface&>(*surface);
    const gp_Ax3& frame = cylinder.Position();
    const gp_XYZ o = frame.Location().XYZ(), x = frame.XDirection().XYZ(), y = frame.YDirection().XYZ(),
                 z = frame.Direction().XYZ();
    const double r = cylinder.Radius();
    const double u = uv.d.X(), c = std::cos(u), s = std::sin(u);
    // The angle a point is evaluated at is rounded at the size of the parameters it is made of.
    size = std::max({size, o.Modulus(), r * (std::abs(u) + reach)});
    // Along the axis: the angle stays where it starts.
    if (uv.e.X() == 0)
        return Form3d{o + r * (c * x + s * y) + uv.d.Y() * z, {}, {}, uv.e.Y() * z};
    // Around it, one way or the other at the circle's own pace.
    if (uv.e.Y() == 0 && std::abs(uv.e.X()) == 1)
        return Form3d{o + uv.d.Y() * z, r * (c * x + s * y), uv.e.X() * r * (c * y - s * x), {}};
    return std::nullopt;
}

Form3d Placed(const Form3d& form, const gp_Trsf& placement)
{
    const auto vector = [&](const gp_XYZ& v) { return gp_Vec(v).Transformed(placement).XYZ(); };
    return Form3d{gp_Pnt(form.d).Transformed(placement).XYZ(), vector(form.a), vector(form.b), vector(form.e)};
}
} // namespace

std::optional<ExactTraceBound> BoundExactTrace(const EdgeCurve& edge, const SurfaceTrace& trace)
{
    const std::optional<Form3d> ownEdge = FormOf(edge.curve);
    const std::optional<Form2d> uv = ownEdge ? FormOf(trace.curve) : std::nullopt;
    if (!uv)
        return std::nullopt;
    const double reach = std::max(std::abs(edge.first), std::abs(edge.last));
    double size = std::max({SizeOf(*ownEdge, reach), SizeOf(*uv, reach)});
    const std::optional<Form3d> ownTrace = FormOnSurface(*uv, trace.surface, reach, size);
    if (!ownTrace)
        return std::nullopt;
    const Form3d e = Placed(*ownEdge, edge.placement), s = Placed(*ownTrace, trace.placement);
    size = std::max({size, SizeOf(*ownTrace, reach), SizeOf(e, reach), SizeOf(s, reach)});
    // The difference d + a cos t + b sin t + e t: its linear part is farthest at an end of the interval, and
    // the rest never more than |a| + |b|.
    const gp_XYZ d = e.d - s.d, a = e.a - s.a, b = e.b - s.b, along = e.e - s.e;
    const double ends = std::max((d + edge.first * along).Modulus(), (d + edge.last * along).Modulus());
    return ExactTraceBound{ends + a.Modulus() + b.Modulus(), size};
}
