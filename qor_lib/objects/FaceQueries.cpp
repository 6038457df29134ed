// The geometric questions a face answers about its kernel face and surface.

#include "objects/BRep.h"
#include "objects/BRepBoxes.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/FaceClosestPoint.h"
#include "objects/ObjectOwners.h"
#include "objects/SurfaceRecognition.h"
#include "objects/SurfaceSides.h"
#include "runtime/DisplayMesh.h"
#include "runtime/TightBoundingBox.h"
#include "runtime/Units.h"

#include "kernel/FaceOrientation.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/SurfaceUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"

#include <memory>

namespace
{
IwSurface* SurfaceOf(const IwFace* face)
{
    return face ? face->GetSurface() : nullptr;
}

// Single-face B-reps act through their face: a click on either counts for both.
const GeomObjectBase* ClickedObject(const Face& face)
{
    if (face.GetPickKind() == 1)
        return &face;
    const BRep* parent = face.GetParentBRep();
    return parent && IsSingleFaceBRep(parent) && parent->GetPickKind() == 1 ? parent : nullptr;
}
} // namespace

void Face::SetSelectionLock(bool lock)
{
    static bool s_Guard = false;
    GeomObjectBase::SetSelectionLock(lock);
    BRep* parent = GetParentBRep();
    if (s_Guard || !parent || !IsSingleFaceBRep(parent))
        return;
    s_Guard = true;
    parent->SetSelectionLock(lock);
    s_Guard = false;
}

bool Face::GetBoundingBox(BoundingBox& box) const
{
    if (!m_boundingBox.valid && !GetFaceBoundingBox(m_face, m_boundingBox))
        return false;
    box = m_boundingBox;
    return true;
}

bool Face::GetTightBoundingPoints(IBoundingPointCallback* callback, Buffer<BasePoint3D<double>>&) const
{
    if (m_meshes)
        for (const DisplayMesh& mesh : *m_meshes)
            if (!callback->AddMesh(mesh.Vertices()))
                return false;
    return true;
}

bool Face::GetAccurateTightBoundingBox(BoundingBox& box, const BaseParamPlane<double>& frame) const
{
    if (GetCachedTightBoundingBox(box, frame, m_tightWorldBox, m_tightOtherBox, m_tightOtherFrame))
        return true;
    if (!m_face || !CalculateAccurateTightBoundingBox(nullptr, m_face, box, frame))
        return false;
    CacheTightBoundingBox(frame, box, m_tightWorldBox, m_tightOtherBox, m_tightOtherFrame);
    return true;
}

BasePoint3D<double> Face::EvaluateNormal(const IwPoint2d& uv) const
{
    const IwSurface* surface = SurfaceOf(m_face);
    IwVector3d normal;
    if (!surface || surface->EvaluateNormal(uv, normal) != IW_SUCCESS)
        return {0, 0, 1};
    const BasePoint3D<double> result = ToBasePoint(normal);
    return IsReversed() ? -result : result;
}

bool Face::GetClosestPoint(const BasePoint3D<double>& point, BasePoint3D<double>& closest, IwPoint2d& uv,
                           IwTopology** element) const
{
    return m_face && ::GetClosestPoint(m_face, point, closest, &uv, element);
}

bool Face::GetClosestPoint(const BasePoint3D<double>& point, BasePoint3D<double>& closest,
                           IwTopology** element) const
{
    return m_face && ::GetClosestPoint(m_face, point, closest, nullptr, element);
}

bool Face::IsPointOnFace(const BasePoint3D<double>& point, double distance, IwPoint2d* uv) const
{
    BasePoint3D<double> closest;
    IwPoint2d at;
    if (!m_face || !::GetClosestPoint(m_face, point, closest, uv ? &at : nullptr, nullptr) ||
        !(closest.DistanceTo(point) < distance))
        return false;
    if (uv)
        *uv = at;
    return true;
}

bool Face::IsPointOnFace(const BasePoint3D<double>& point, IwPoint2d* uv) const
{
    return IsPointOnFace(point, ::GetTolerance() / 10, uv);
}

bool Face::IsClickSelected() const
{
    return ClickedObject(*this) != nullptr;
}

bool Face::GetClickSelectionPoint(BasePoint3D<double>* point) const
{
    const GeomObjectBase* clicked = ClickedObject(*this);
    BasePoint3D<double> hit;
    if (!clicked ||
        !SolveRay(clicked->GetPickRayOrigin(), clicked->GetPickRayDirection(), true, hit, nullptr))
        return false;
    if (point)
        *point = hit;
    return true;
}

bool Face::SolveRay(const BasePoint3D<double>& origin, const BasePoint3D<double>& direction, bool fallback,
                    BasePoint3D<double>& point, IwPoint2d* uv) const
{
    return ::SolveRay(m_face, origin, direction, fallback, point, uv);
}

bool Face::IntersectWithRay(const BasePoint3D<double>& origin, const BasePoint3D<double>& direction,
                            BasePoint3D<double>& point, IwPoint2d& uv) const
{
    return SolveRay(origin, direction, false, point, &uv);
}

bool Face::IntersectWithRay(const BaseLine3D<double>& line, BasePoint3D<double>& point, IwPoint2d& uv) const
{
    return SolveRay(line.start, line.GetDir(), false, point, &uv);
}

bool Face::IntersectWithScreenRay(const BaseLine3D<double>& screenRay, bool perspective,
                                  BasePoint3D<double>& point, IwPoint2d& uv) const
{
    BaseLine3D<double> ray = screenRay;
    if (!perspective)
    {
        // A parallel view's ray may start inside the face's box: move it back before every corner.
        BoundingBox box;
        if (!GetBoundingBox(box))
            return false;
        const BasePoint3D<double> d = ray.end - ray.start;
        double t = (box.corners[0] - ray.start).Dot(d);
        for (const BasePoint3D<double>& corner : box.corners)
            t = std::min(t, (corner - ray.start).Dot(d));
        t -= 1;
        if (t < 0)
        {
            ray.start = ray.start + d * t;
            ray.end = ray.end + d * t;
        }
    }
    return IntersectWithRay(ray, point, uv);
}

bool Face::IsPlanar() const
{
    BasePoint3D<double> point, normal;
    return IsPlanar(point, normal);
}

bool Face::IsPlanar(BasePoint3D<double>& point, BasePoint3D<double>& normal) const
{
    if (!::IsPlanar(SurfaceOf(m_face), point, normal))
        return false;
    if (IsReversed())
        normal = -normal;
    return true;
}

bool Face::IsAnalyticPlane(BaseParamPlane<double>& frame) const
{
    if (!::IsAnalyticPlane(SurfaceOf(m_face), frame))
        return false;
    if (IsReversed())
    {
        frame.xaxis = -frame.xaxis;
        frame.zaxis = -frame.zaxis;
    }
    frame.OrientXYAxes();
    return true;
}

bool Face::IsCylinderSurface(BaseParamPlane<double>* frame, double* radius, double* height) const
{
    return IsCylinder(SurfaceOf(m_face), frame, radius, height);
}

bool Face::IsCylinderTrimmedFace(BaseParamPlane<double>* frame, double* radius, double* height) const
{
    const std::unique_ptr<IwSurface> part(GetNaturallyTrimmedSubSrf());
    return IsCylinder(part.get(), frame, radius, height);
}

bool Face::IsConeSurface(BaseParamPlane<double>* frame, double* radius, double* height) const
{
    return IsCone(SurfaceOf(m_face), frame, radius, height);
}

bool Face::IsConeTrimmedFace(BaseParamPlane<double>* frame, double* radius, double* height) const
{
    const std::unique_ptr<IwSurface> part(GetNaturallyTrimmedSubSrf());
    return IsCone(part.get(), frame, radius, height);
}

bool Face::IsSphereSurface(BaseParamPlane<double>* frame, double* radius) const
{
    return IsSphere(SurfaceOf(m_face), frame, radius);
}

bool Face::IsNaturallyTrimmed(IwExtent2d* extent) const
{
    IwExtent2d found;
    if (!m_face || !::IsNaturallyTrimmed(m_face, found))
        return false;
    if (extent)
        *extent = found;
    return true;
}

IwSurface* Face::GetNaturallyTrimmedSubSrf() const
{
    const IwSurface* surface = SurfaceOf(m_face);
    IwExtent2d extent;
    if (!surface || !surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE) || !IsNaturallyTrimmed(&extent))
        return nullptr;
    std::unique_ptr<IwSurface> copy(surface->Copy(*surface->GetContext()));
    if (!copy || copy->TrimWithDomain(extent) != IW_SUCCESS)
        return nullptr;
    return copy.release();
}

int Face::GetSurfaceEdgeForm(int side) const
{
    if (side < 0 || side > 3)
        return 0;
    if (m_edgeForms[side] != 0)
        return m_edgeForms[side];
    const IwSurface* surface = SurfaceOf(m_face);
    if (!surface || !surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
        return 0;
    const auto* bspline = static_cast<const IwBSplineSurface*>(surface);
    const int direction = side < 2 ? 0 : 1;
    double tolerance = m_face->GetTolerance();
    if (tolerance <= 0)
        tolerance = m_face->GetBrep()->GetTolerance() / 100;
    int form = 4;
    if (IsSingular(bspline, nullptr, side, tolerance / 100))
        form = 1;
    else if (IsPeriodic(bspline, direction))
        form = 3;
    else if (IsClosed(bspline, direction))
        form = 2;
    m_edgeForms[side] = form;
    return form;
}

void Face::CreateOsnapPoints()
{
    m_osnapPoints.clear();
    if (!m_face)
        return;
    IwTArray<IwLoop*> loops;
    m_face->GetLoops(loops);
    for (const IwLoop* loop : loops)
    {
        const IwLoopuse* loopuse = loop->GetLoopuse(IW_OT_SAME);
        IwTArray<IwEdgeuse*> edgeuses;
        if (loopuse)
            loopuse->GetEdgeuses(edgeuses);
        std::vector<BasePoint3D<double>> corners;
        bool straight = !edgeuses.IsEmpty();
        for (const IwEdgeuse* edgeuse : edgeuses)
        {
            const IwCurve* curve = GetTrimmedCurveOfEdge(edgeuse->GetEdge());
            const auto* segment = curve ? dynamic_cast<const CurveSegment*>(GetQorPointer(curve)) : nullptr;
            IwPoint3d start;
            const IwExtent1d interval = curve ? curve->GetNaturalInterval() : IwExtent1d{};
            if (!segment || !segment->IsLine() ||
                curve->EvaluatePoint(edgeuse->GetOrientation() == IW_OT_SAME ? interval.min : interval.max,
                                     start) != IW_SUCCESS)
            {
                straight = false;
                break;
            }
            corners.push_back(ToBasePoint(start));
        }
        BasePoint3D<double> centre;
        if (straight && GetPolylineCenterOsnap(corners.data(), corners.size(), centre))
            m_osnapPoints.push_back({centre, WeakCurveOsnapPoint::c_NoParameter, this});
    }
}

void Face::SetEdgeHighlight(bool highlight)
{
    for (const CRefPtr<Curve>& curve : m_edgeCurves)
        curve->SetFlagBits(ObjectFlags::EdgeHighlight, highlight);
}
