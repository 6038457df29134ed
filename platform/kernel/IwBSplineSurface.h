#pragma once

#include "platform/kernel/IwSurface.h"

#include <vector>

struct NLibSurface;

// A (possibly rational) B-spline surface; analytic surfaces keep their exact
// form inside and show it as a B-spline.
class IwBSplineSurface : public IwSurface
{
public:
    using IwSurface::IwSurface;

    long GetType() const override { return IW_TYPE_BSPLINE_SURFACE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_BSPLINE_SURFACE || IwSurface::IsKindOf(type); }
    IwSurface* Copy(IwContext& context) const override;

    long GetDegreeU() const;
    long GetDegreeV() const;
    // A new surface from a fitting-library record; null when the record is not a valid surface.
    static IwBSplineSurface* CreateFromRecord(IwContext& context, const NLibSurface& record);
    // A new surface: the source cut down to a rectangle inside its natural domain, with the
    // source's attributes (as Copy followed by TrimWithDomain, without copying the whole
    // surface first); null when the rectangle does not lie inside.
    static IwBSplineSurface* CreateTrimmed(IwContext& context, const IwSurface& source, const IwExtent2d& domain);
    // Replaces the surface's shape from a fitting-library record, keeping the object and its attributes.
    IwStatus SetFromGwNurbs(const NLibSurface& record);

    // Maps the natural domain linearly onto the given one: every point keeps its place under
    // the mapped parameters. The surface becomes a B-spline: its own form, or for an exact
    // surface other than a plane an approximation within a ten-millionth of its size.
    IwStatus Reparameterize(const IwExtent2d& domain);

    // One knot value inserted in direction 0 (u) or 1 (v) with a multiplicity, or the degree in that
    // direction raised; in place, the shape, object, attributes and domain kept. Refused for an exact
    // surface other than a plane (its B-spline form runs with other parameters) and for a knot outside the
    // domain.
    IwStatus InsertOneKnot(double value, long multiplicity, int direction);
    IwStatus RaiseDegree(int direction, long degree);
    // The distinct knot values in direction 0 (u) or 1 (v), in order.
    void GetKnots(int direction, IwTArray<double>& knots) const;

    // The control net, rows of constant v with u running fastest.
    void GetControlPoints(long& countU, long& countV, IwTArray<IwPoint3d>& points) const;

    // The data of the clamped form for bulk algorithms, copied into caller storage:
    // countU × countV homogeneous points (w·x, w·y, w·z, w), rows of constant v with
    // u running fastest, and countU + degreeU + 1 and countV + degreeV + 1 knots.
    void GetControlPointCounts(long& countU, long& countV) const;
    void CopyHomogeneousData(double* knotsU, double* knotsV, double* points) const;
    // The same data in one read, straight from the stored form: false, the vectors left empty, where that
    // form is not clamped (periodic, or its end knots reach past the domain), whose clamped data would be
    // another net, or the surface has no B-spline form.
    bool GetStoredData(long& degreeU, long& degreeV, std::vector<double>& knotsU, std::vector<double>& knotsV,
                       std::vector<double>& points) const;
};

// A plane: origin + u·size.x·xAxis + v·size.y·yAxis over its domain.
class IwPlane : public IwBSplineSurface
{
public:
    IwPlane(IwContext& context, const IwAxis2Placement& frame, const IwPoint2d& size, const IwExtent2d& domain);

    // The plane as above; an error when the frame's axes are zero or parallel, a
    // size is zero or not finite, or the domain is not a rectangle of positive size.
    static IwStatus CreatePlane(IwContext& context, const IwAxis2Placement& frame, const IwPoint2d& size,
                                const IwExtent2d& domain, IwPlane*& plane);

    long GetType() const override { return IW_TYPE_PLANE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_PLANE || IwBSplineSurface::IsKindOf(type); }
    IwSurface* Copy(IwContext& context) const override;

    IwStatus Transform(const IwAxis2Placement& placement, const IwVector3d* scale) override;
    // Refused unless the plane's parameters are lengths (a size of 1 each way); the frame follows.
    IwStatus MoveParameterOrigin(double du, double dv) override;

    void GetCanonical(IwAxis2Placement& frame) const { frame = m_frame; }
    const IwPoint2d& GetSize() const { return m_size; }

private:
    IwAxis2Placement m_frame;
    IwPoint2d m_size;
};
