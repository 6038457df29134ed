#pragma once

// OCCT side of the kernel's curves and surfaces. Only kernel sources include this.

#include "platform/kernel/IwBase.h"
#include "platform/kernel/occt/OcctDerivedForm.h"

#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cstdint>

class Bnd_Box;

class IwContext;
class IwCurve;
class IwSurface;

// The exact geometry of a curve over its interval: a 3D OCCT curve, or a 2D one
// for curves in a surface's parameter plane. The NURBS form is derived on demand.
struct IwCurveGeometry
{
    Handle(Geom_Curve) curve3d;
    Handle(Geom2d_Curve) curve2d;
    IwExtent1d interval;
    IwDerivedForm<Geom_BSplineCurve> nurbs;
    // The geometry revision this geometry was last changed in place at (IwGeometryChanged).
    std::uint64_t changed = 0;

    IwCurveGeometry Clone() const;
    const Handle(Geom_BSplineCurve) & Nurbs() const;
};

// The exact geometry of a surface over its parameter rectangle; no surface (and
// no NURBS form) while the kernel surface is empty.
struct IwSurfaceGeometry
{
    Handle(Geom_Surface) surface;
    IwExtent2d domain;
    IwDerivedForm<Geom_BSplineSurface> nurbs;
    // The geometry revision this geometry was last changed in place at (IwGeometryChanged).
    std::uint64_t changed = 0;

    IwSurfaceGeometry Clone() const;
    const Handle(Geom_BSplineSurface) & Nurbs() const;
    // The B-spline form cut down to a rectangle inside the domain, sharing nothing with this
    // geometry; empty when the rectangle does not lie inside or there is no B-spline form.
    IwSurfaceGeometry Trimmed(const IwExtent2d& part) const;
};

// Counts the changes made in place to the shape of any kernel curve or surface;
// each change also stamps the changed geometry with the count it moved to, so
// that a shape converted from a B-rep stays cached until geometry of its own
// changes.
std::uint64_t IwGeometryRevision();
void IwGeometryChanged(IwCurveGeometry& geometry);
void IwGeometryChanged(IwSurfaceGeometry& geometry);

// The kernel's box of an OCCT box; an error for a void box.
IwStatus ExtentFromOcctBox(const Bnd_Box& occt, IwExtent3d& box);

IwCurveGeometry& OcctGeometry(IwCurve& curve);
const IwCurveGeometry& OcctGeometry(const IwCurve& curve);
IwSurfaceGeometry& OcctGeometry(IwSurface& surface);
const IwSurfaceGeometry& OcctGeometry(const IwSurface& surface);

// Kernel objects over OCCT geometry, of the most specific kernel class
// (a line, a plane, otherwise a B-spline).
IwCurve* MakeIwCurve(IwContext& context, const Handle(Geom_Curve) & curve, double first, double last);
IwCurve* MakeIwCurve2d(IwContext& context, const Handle(Geom2d_Curve) & curve, double first, double last);
IwSurface* MakeIwSurface(IwContext& context, const Handle(Geom_Surface) & surface, const IwExtent2d& domain);

inline gp_Pnt ToOcct(const IwPoint3d& p)
{
    return {p.x, p.y, p.z};
}
inline IwPoint3d FromOcct(const gp_XYZ& p)
{
    return {p.X(), p.Y(), p.Z()};
}
gp_Ax2 ToOcct(const IwAxis2Placement& axis);
// The unit normal of a surface from its u and v derivatives; an error where they are parallel.
IwStatus UnitNormal(const gp_Vec& du, const gp_Vec& dv, IwVector3d& normal);
IwAxis2Placement FromOcct(const gp_Ax2& axis);
