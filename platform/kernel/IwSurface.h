#pragma once

#include "platform/kernel/IwAttribute.h"
#include "platform/kernel/IwInPlace.h"

#include <cstddef>

class IwBrep;
struct IwSurfaceGeometry;

// A parametric surface over its natural parameter rectangle.
class IwSurface : public IwAObject
{
public:
    // An empty surface, to be given its shape later (SetFromGwNurbs); it
    // evaluates nothing and no face may use it.
    explicit IwSurface(IwContext& context);
    IwSurface(IwContext& context, IwSurfaceGeometry geometry);
    ~IwSurface() override;

    long GetType() const override { return IW_TYPE_SURFACE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_SURFACE || IwAObject::IsKindOf(type); }

    bool IsEmpty() const;
    IwExtent2d GetNaturalUVDomain() const;
    IwStatus EvaluatePoint(const IwPoint2d& uv, IwPoint3d& point) const;
    // The points at `count` parameter pairs, as EvaluatePoint gives them, for less per point
    // than one call each; an error when any fails (the points are then partly written).
    IwStatus EvaluatePoints(const IwPoint2d* uvs, std::size_t count, IwPoint3d* points) const;
    // The point and the derivatives d/du, d/dv, d2/du2, d2/dudv and d2/dv2.
    IwStatus EvaluateDerivatives(const IwPoint2d& uv, IwPoint3d& point, IwVector3d derivatives[5]) const;
    // The unit normal (the cross product of the u and v derivatives).
    IwStatus EvaluateNormal(const IwPoint2d& uv, IwVector3d& normal) const;

    // Cuts the surface down to a rectangle inside its natural domain (a B-spline afterwards).
    IwStatus TrimWithDomain(const IwExtent2d& domain);

    // The tight box of the surface over its natural domain.
    IwStatus CalcBoundingBox(IwExtent3d& box) const;

    // The kernel's copy of the surface in a context, with its attributes carried over.
    virtual IwSurface* Copy(IwContext& context) const;

    // Whether the surface keeps an exact form (plane, cylinder, cone, sphere, torus, …) rather
    // than a free B-spline.
    bool IsAnalytic() const;
    // Moves the surface by the rigid motion that carries the world frame onto the placement,
    // after a uniform scale about the origin by scale->x when a scale is given. The surface keeps
    // its exact form. An error for an empty surface and non-positive scales.
    virtual IwStatus Transform(const IwAxis2Placement& placement, const IwVector3d* scale);
    // Moves where the parameters start: the point at (u, v) is found at (u - du, v - dv) and the
    // natural domain moves alike, the exact form kept. Only where the parameters stay lengths under the
    // move: an OCCT plane's both, a cylinder's or cone's along its axis (du 0). An error, the surface
    // unchanged, for any other surface or move.
    virtual IwStatus MoveParameterOrigin(double du, double dv);

    IwSurfaceGeometry& Geometry() { return *m_geometry; }
    const IwSurfaceGeometry& Geometry() const { return *m_geometry; }

private:
    friend class IwBrep; // adopts the surface
    IwInPlace<IwSurfaceGeometry, 64> m_geometry;
    const IwBrep* m_adoptedBy = nullptr; // the B-rep that holds the surface
};
