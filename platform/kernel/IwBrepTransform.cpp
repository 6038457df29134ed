// Moving geometry rigidly and turning surfaces into their plain B-spline form.

#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Conic.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Standard_Failure.hxx>
#include <gp_Ax3.hxx>
#include <gp_GTrsf2d.hxx>
#include <gp_Trsf.hxx>

#include <cstring>
#include <map>

namespace
{
// World frame onto the placement, after the uniform scale.
bool BuildTrsf(const IwAxis2Placement& placement, const IwVector3d* scale, gp_Trsf& trsf)
{
    try
    {
        const gp_Ax3 frame(ToOcct(placement.GetOrigin()), gp_Dir(ToOcct(placement.GetZAxis()).XYZ()),
                           gp_Dir(ToOcct(placement.GetXAxis()).XYZ()));
        trsf.SetTransformation(frame, gp_Ax3());
        if (scale && scale->x != 1)
        {
            gp_Trsf scaling;
            scaling.SetScale(gp_Pnt(0, 0, 0), scale->x);
            trsf = trsf * scaling;
        }
        return true;
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
}

// BuildTrsf, made once for the many curves and surfaces of a B-rep that one motion moves in turn.
bool MakeTrsf(const IwAxis2Placement& placement, const IwVector3d* scale, gp_Trsf& trsf)
{
    if (scale && !(scale->x > 0))
        return false;
    struct Last
    {
        IwAxis2Placement placement;
        double scale = 0; // 0: none made yet
        gp_Trsf trsf;
    };
    thread_local Last last;
    const double factor = scale ? scale->x : 1;
    // Compared bit for bit, so that a zero of the other sign makes its own motion as before.
    static_assert(sizeof(IwAxis2Placement) == 9 * sizeof(double));
    if (last.scale != factor || std::memcmp(&last.placement, &placement, sizeof(placement)) != 0)
    {
        last.scale = 0;
        if (!BuildTrsf(placement, scale, last.trsf))
            return false;
        last.placement = placement;
        last.scale = factor;
    }
    trsf = last.trsf;
    return true;
}

IwPoint3d Moved(const IwPoint3d& point, const gp_Trsf& trsf)
{
    return FromOcct(ToOcct(point).Transformed(trsf).XYZ());
}

IwVector3d Turned(const IwVector3d& vector, const gp_Trsf& trsf)
{
    const gp_XYZ v = gp_Vec(vector.x, vector.y, vector.z).Transformed(trsf).XYZ();
    return {v.X(), v.Y(), v.Z()};
}

// Geometry that holds no other geometry (a trimmed or offset form would move its basis, which may be shared).
bool HoldsNoGeometry(const Handle(Geom_Curve)& curve)
{
    return curve->IsKind(STANDARD_TYPE(Geom_Line)) || curve->IsKind(STANDARD_TYPE(Geom_Conic)) ||
           curve->IsKind(STANDARD_TYPE(Geom_BSplineCurve));
}

bool HoldsNoGeometry(const Handle(Geom_Surface)& surface)
{
    return surface->IsKind(STANDARD_TYPE(Geom_ElementarySurface)) ||
           surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface));
}

// Moves the geometry behind the handle: in place when nothing else holds it (a fresh copy's geometry),
// otherwise as a moved copy, so that whatever shares it keeps its shape.
template <class G>
void MoveGeometry(opencascade::handle<G>& geometry, const gp_Trsf& trsf)
{
    if (geometry->GetRefCount() == 1 && HoldsNoGeometry(geometry))
        geometry->Transform(trsf);
    else
        geometry = opencascade::handle<G>::DownCast(geometry->Transformed(trsf));
}

// The surface moved by the transformation, which its parameters must not follow (see IwSurface::Transform).
IwStatus TransformSurfaceGeometry(IwSurfaceGeometry& geometry, const gp_Trsf& trsf)
{
    // Trim curves keep their parameters, so a surface whose parameters would follow the scale
    // (a plane's lengths, a cylinder's height) is refused.  The map of the parameters counts by its
    // values, whatever its form: a plane answers a rigid motion with a scale by exactly 1.
    const gp_GTrsf2d parameters = geometry.surface->ParametricTransformation(trsf);
    if (parameters.Form() != gp_Identity &&
        !(parameters.Value(1, 1) == 1 && parameters.Value(2, 2) == 1 && parameters.Value(1, 2) == 0 &&
          parameters.Value(2, 1) == 0 && parameters.Value(1, 3) == 0 && parameters.Value(2, 3) == 0))
        return IW_ERR_GENERAL;
    MoveGeometry(geometry.surface, trsf);
    geometry.nurbs.Forget();
    IwGeometryChanged(geometry);
    return IW_SUCCESS;
}
} // namespace

IwStatus IwCurve::Transform(const IwAxis2Placement& placement, const IwVector3d* scale)
{
    IwCurveGeometry& geometry = Geometry();
    gp_Trsf trsf;
    if (geometry.curve3d.IsNull() || !MakeTrsf(placement, scale, trsf))
        return IW_ERR_GENERAL;
    // Edges keep their intervals, so a curve whose parameter would follow the scale (a line's
    // length) is refused.
    if (geometry.curve3d->ParametricTransformation(trsf) != 1)
        return IW_ERR_GENERAL;
    MoveGeometry(geometry.curve3d, trsf);
    geometry.nurbs.Forget();
    IwGeometryChanged(geometry);
    return IW_SUCCESS;
}

bool IwSurface::IsAnalytic() const
{
    if (IsEmpty())
        return false;
    Handle(Geom_Surface) basis = Geometry().surface;
    while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis))
        basis = trimmed->BasisSurface();
    return !basis->IsKind(STANDARD_TYPE(Geom_BSplineSurface));
}

IwStatus IwSurface::Transform(const IwAxis2Placement& placement, const IwVector3d* scale)
{
    IwSurfaceGeometry& geometry = Geometry();
    gp_Trsf trsf;
    if (geometry.surface.IsNull() || !MakeTrsf(placement, scale, trsf))
        return IW_ERR_GENERAL;
    return TransformSurfaceGeometry(geometry, trsf);
}

IwStatus IwPlane::Transform(const IwAxis2Placement& placement, const IwVector3d* scale)
{
    IwSurfaceGeometry& geometry = Geometry();
    gp_Trsf trsf;
    if (geometry.surface.IsNull() || !MakeTrsf(placement, scale, trsf) ||
        TransformSurfaceGeometry(geometry, trsf) != IW_SUCCESS)
        return IW_ERR_GENERAL;
    m_frame = IwAxis2Placement(Moved(m_frame.GetOrigin(), trsf), Turned(m_frame.GetXAxis(), trsf),
                               Turned(m_frame.GetYAxis(), trsf));
    if (scale)
        m_size = {m_size.x * scale->x, m_size.y * scale->x};
    return IW_SUCCESS;
}

IwStatus IwBrep::TurnToNURBS()
{
    std::map<IwSurface*, IwSurface*> replaced;
    for (IwFace* face : m_faces)
    {
        IwSurface* surface = face->GetSurface();
        if (!surface || surface->IsEmpty() || face->GetCFace())
            continue;
        if (surface->GetType() == IW_TYPE_BSPLINE_SURFACE && !surface->IsAnalytic())
            continue;
        IwSurface*& plain = replaced[surface];
        if (!plain)
        {
            IwSurfaceGeometry geometry;
            geometry.surface = surface->Geometry().Nurbs();
            if (geometry.surface.IsNull())
                return IW_ERR_GENERAL;
            geometry.domain = surface->GetNaturalUVDomain();
            plain = new IwBSplineSurface(*surface->GetContext(), std::move(geometry));
            surface->CarryAttributesTo(*plain);
        }
        if (face->SetSurface(plain) != IW_SUCCESS)
            return IW_ERR_GENERAL;
    }
    return IW_SUCCESS;
}
