#pragma once

#include "platform/kernel/IwAttribute.h"
#include "platform/kernel/IwInPlace.h"

#include <cstddef>

class IwBrep;
struct IwCurveGeometry;

// A parametric curve over its natural interval, in 3D, or in 2D when it lies in
// a surface's parameter plane (the z of its points is then 0).
class IwCurve : public IwAObject
{
public:
    // An empty curve of dimension 3, to be given its data later.
    explicit IwCurve(IwContext& context);
    IwCurve(IwContext& context, IwCurveGeometry geometry);
    ~IwCurve() override;

    long GetType() const override { return IW_TYPE_CURVE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_CURVE || IwAObject::IsKindOf(type); }

    bool IsEmpty() const;
    long GetDim() const;
    IwExtent1d GetNaturalInterval() const;
    bool IsClosed() const;
    bool IsPeriodic() const;
    // Whether the curve keeps an exact form (line, circle, ellipse) rather than a free B-spline.
    bool IsAnalytic() const;
    // Whether the curve keeps the exact form of a circle or an ellipse (an arc of one included): its
    // B-spline form is rational and runs along it at other parameters than its own.
    bool IsCircleOrEllipse() const;
    // Whether the curve keeps the exact form of a line (a segment of one included): its B-spline form is
    // one straight span.
    bool IsLine() const;
    // Whether the curve keeps the exact form of a circle (an arc of one included), and its radius.
    bool IsCircle(double* radius = nullptr) const;

    IwStatus EvaluatePoint(double t, IwPoint3d& point) const;
    // The points at `count` parameters, as EvaluatePoint gives them, for less per point than
    // one call each; an error when any fails (the points are then partly written).
    IwStatus EvaluatePoints(const double* ts, std::size_t count, IwPoint3d* points) const;
    // Point and first derivative.
    IwStatus Evaluate(double t, IwPoint3d& point, IwVector3d& derivative) const;

    // The tight box of the curve over its natural interval, or over `interval` when given.
    IwStatus CalcBoundingBox(IwExtent3d& box, const IwExtent1d* interval = nullptr) const;

    // Cuts the curve down to a part of its interval; the curve becomes its B-spline form (3D curves).
    IwStatus Trim(const IwExtent1d& interval);
    // Maps the interval linearly onto a new one; the curve becomes its B-spline form (3D curves).
    IwStatus EditParameterization(const IwExtent1d& interval);

    // The kernel's copy of the curve in a context, with its attributes carried over.
    virtual IwCurve* Copy(IwContext& context) const;

    // Moves the 3D curve by the rigid motion that carries the world frame onto the placement,
    // after a uniform scale about the origin by scale->x when a scale is given. The curve keeps
    // its exact form. An error for 2D curves and non-positive scales.
    IwStatus Transform(const IwAxis2Placement& placement, const IwVector3d* scale);
    // Moves a curve of a surface's parameter plane by (du, dv), its exact form and parameters kept.
    // An error for 3D curves.
    IwStatus Translate2d(double du, double dv);

    // The object that owns the curve (an edge that it bounds, or none).
    IwObject* GetOwner() const { return m_owner; }
    void SetOwner(IwObject* owner) { m_owner = owner; }

    IwCurveGeometry& Geometry() { return *m_geometry; }
    const IwCurveGeometry& Geometry() const { return *m_geometry; }

private:
    friend class IwBrep; // adopts the curve
    IwInPlace<IwCurveGeometry, 56> m_geometry;
    IwObject* m_owner = nullptr;
    const IwBrep* m_adoptedBy = nullptr; // the B-rep that holds the curve
};
