#include "fileio/ONViews.h"

#include "views/ConstructionPlanes.h"
#include "views/View.h"
#include "views/ViewPanel.h"
#include "views/ViewportOperations.h"

#include "platform/opennurbs/ON_3dmView.h"

#include <algorithm>
#include <cmath>

namespace
{
// cos 1°: directions within a degree count as parallel.
constexpr double c_Parallel = 0.9998476951563913;
constexpr double c_MinSquaredLength = 1e-24;

BasePoint3D<double> P(const ON_3dPoint& p)
{
    return {p.x, p.y, p.z};
}

BasePoint3D<double> V(const ON_3dVector& v)
{
    return {v.x, v.y, v.z};
}

double Dot(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

BaseParamPlane<double> Plane(const ON_Plane& p)
{
    return {P(p.origin), V(p.xaxis), V(p.yaxis), V(p.zaxis)};
}

// 2·tan of the camera's half angle (perspective), or twice the smallest frustum half-extent (parallel).
double ViewSize(const ON_Viewport& vp)
{
    double l = 0, r = 0, b = 0, t = 0, n = 0;
    if (!vp.GetFrustum(&l, &r, &b, &t, &n))
        return 0;
    const double half = std::min({std::fabs(l), std::fabs(r), std::fabs(b), std::fabs(t)});
    if (vp.IsPerspectiveProjection())
        return n > 0 ? 2 * half / n : 0;
    return 2 * half;
}

bool SamePlaneFrame(const BaseParamPlane<double>& view, const BaseParamPlane<double>& document)
{
    if (!(view.origin == document.origin))
        return false;
    const auto alongAnAxis = [&](const BasePoint3D<double>& axis) {
        for (const BasePoint3D<double>& d : {document.xaxis, document.yaxis, document.zaxis})
            if (std::fabs(Dot(axis, d)) > c_Parallel)
                return true;
        return false;
    };
    return alongAnAxis(view.xaxis) && alongAnAxis(view.yaxis);
}

bool Is3DCandidate(const ON_3dmView& view)
{
    if (view.m_vp.IsPerspectiveProjection())
        return true;
    const BasePoint3D<double> d = V(view.m_vp.CameraDirection());
    const double length = d.Length();
    if (length * length < c_MinSquaredLength)
        return false;
    const BasePoint3D<double> u = d / length;
    const BasePoint3D<double> n = V(view.m_cplane.m_plane.zaxis);
    return std::fabs(Dot(u, n)) <= c_Parallel && std::fabs(u.x) <= c_Parallel && std::fabs(u.y) <= c_Parallel &&
           std::fabs(u.z) <= c_Parallel;
}

void Fill3DView(const ON_3dmView& view, bool opening, ONViewResult& out)
{
    ONViewRecord& r = out.view3D;
    r.present = true;
    r.camera = P(view.m_vp.CameraLocation());
    r.direction = V(view.m_vp.CameraDirection());
    r.up = V(view.m_vp.CameraUp());
    r.target = P(view.TargetPoint());
    r.size = ViewSize(view.m_vp);
    r.perspective = view.m_vp.IsPerspectiveProjection();
    r.frame = Plane(view.m_cplane.m_plane);
    out.cplane = r.frame;
    if (view.m_position.m_bMaximized && opening)
        out.mainViewMode = ViewPanel::ViewMode_3D;
}

void FillOrthoView(const ON_3dmView& view, bool opening, ONViewResult& out)
{
    BasePoint3D<double> d = V(view.m_vp.CameraDirection()), u = V(view.m_vp.CameraUp());
    const double dl = d.Length(), ul = u.Length();
    if (dl * dl < c_MinSquaredLength || ul * ul < c_MinSquaredLength)
        return;
    d = d / dl;
    u = u / ul;
    const BaseParamPlane<double> own = Plane(view.m_cplane.m_plane);
    if (std::fabs(Dot(d, own.zaxis)) <= c_Parallel)
        return;
    if (!SamePlaneFrame(own, out.cplane))
        out.applyToAllViews = false;
    const BaseParamPlane<double> reference = out.applyToAllViews ? out.cplane : BaseParamPlane<double>();
    // Top, Bottom, Front, Back, Right, Left, as the view kinds number them.
    static const int c_Kinds[6] = {View_Top, View_Bottom, View_Front, View_Back, View_Right, View_Left};
    for (int k = 0; k < 6; ++k)
    {
        BasePoint3D<double> dir, up;
        GetOrthoViewDirs(reference, c_Kinds[k], dir, up);
        if (Dot(d, dir) <= c_Parallel || Dot(u, up) <= c_Parallel)
            continue;
        const BasePoint3D<double>& o = reference.origin;
        const BasePoint3D<double>&x = reference.xaxis, &y = reference.yaxis, &z = reference.zaxis;
        ONViewRecord& r = k < 2 ? out.top : k < 4 ? out.front : out.right;
        if (!r.present)
        {
            r.present = true;
            r.camera = P(view.m_vp.CameraLocation());
            r.direction = d;
            r.up = u;
            r.size = ViewSize(view.m_vp);
            r.reversed = k % 2 == 1;
            r.frame = k < 2   ? BaseParamPlane<double>(o, x, y, z)
                      : k < 4 ? BaseParamPlane<double>(o, x, z, y * -1.0)
                              : BaseParamPlane<double>(o, y, z, x);
        }
        if (view.m_position.m_bMaximized && opening)
            out.mainViewMode = k < 2 ? ViewPanel::ViewMode_Top : k < 4 ? ViewPanel::ViewMode_Front
                                                                       : ViewPanel::ViewMode_Right;
        return;
    }
}
} // namespace

ONViewResult DeriveONViews(const std::vector<ON_3dmView>& views, bool opening)
{
    ONViewResult out;
    if (views.empty())
        return out;
    auto picked = std::find_if(views.begin(), views.end(),
                               [](const ON_3dmView& v) { return v.m_vp.IsPerspectiveProjection(); });
    if (picked == views.end())
        picked = std::find_if(views.begin(), views.end(), Is3DCandidate);
    if (picked != views.end())
        Fill3DView(*picked, opening, out);
    const BaseParamPlane<double> world;
    out.cplaneDiffers = !(out.cplane.origin == world.origin && out.cplane.xaxis == world.xaxis &&
                          out.cplane.yaxis == world.yaxis && out.cplane.zaxis == world.zaxis);
    for (const ON_3dmView& view : views)
        if (view.m_vp.IsParallelProjection())
            FillOrthoView(view, opening, out);
    return out;
}

void ApplyONViews(const ONViewResult& views)
{
    const ONViewRecord &v3 = views.view3D, &t = views.top, &f = views.front, &r = views.right;
    if (v3.present)
        Set3DView(v3.frame, v3.camera, v3.direction, v3.up, &v3.target, v3.size, v3.perspective);
    if (t.present)
        SetTopBottomView(t.frame, t.camera, t.direction, t.up, t.size, t.reversed);
    if (f.present)
        SetFrontBackView(f.frame, f.camera, f.direction, f.up, f.size, f.reversed);
    if (r.present)
        SetRightLeftView(r.frame, r.camera, r.direction, r.up, r.size, r.reversed);
    if (views.cplaneDiffers)
        SetCPlane(views.cplane, views.applyToAllViews && v3.present && t.present && f.present && r.present, true);
    else
        ResetCPlane();
    FitToGeometryOnLoad(t.present, f.present, r.present, v3.present);
    if (views.mainViewMode != 0)
        SetMainViewMode(static_cast<ViewPanel::ViewMode>(views.mainViewMode));
    InvalidateViewports();
}
