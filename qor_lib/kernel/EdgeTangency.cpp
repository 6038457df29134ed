#include "kernel/EdgeTangency.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr int c_Samples = 5;

IwFaceuse* FaceuseOf(const IwEdgeuse* use)
{
    return use->GetLoopuse() ? use->GetLoopuse()->GetFaceuse() : nullptr;
}

// The unit normal of the use's face at the edge parameter t, turned to the side of the use's face use.
bool UseNormal(const IwEdgeuse* use, double t, IwVector3d& normal)
{
    const IwFaceuse* faceuse = FaceuseOf(use);
    const IwSurface* surface = faceuse && faceuse->GetFace() ? faceuse->GetFace()->GetSurface() : nullptr;
    const IwCurve* uvCurve = use->GetParameterSpaceCurve();
    if (!uvCurve && use->GetMate())
        uvCurve = use->GetMate()->GetParameterSpaceCurve();
    IwPoint3d uv;
    if (!surface || !uvCurve || uvCurve->EvaluatePoint(t, uv) != IW_SUCCESS ||
        surface->EvaluateNormal({uv.x, uv.y}, normal) != IW_SUCCESS)
        return false;
    const double length = normal.Length();
    if (!(length > 1e-12))
        return false;
    normal = normal * ((faceuse->GetOrientation() == IW_OT_SAME ? 1.0 : -1.0) / length);
    return true;
}
} // namespace

bool IsTangentEdge(const IwEdge* edge, double angleDegrees)
{
    if (!edge)
        return false;
    IwTArray<IwEdgeuse*> uses;
    edge->GetEdgeuses(uses);
    if (uses.GetSize() < 2 || !FaceuseOf(uses[0]))
        return false;
    const IwEdgeuse* primary = uses[0];
    const IwShell* shell = FaceuseOf(primary)->GetShell();
    const IwEdgeuse* other = nullptr;
    for (size_t i = 1; i < uses.GetSize() && !other; ++i)
    {
        if (uses[i] != primary->GetMate() && FaceuseOf(uses[i]) && FaceuseOf(uses[i])->GetShell() == shell)
            other = uses[i];
    }
    if (!other)
        return false;
    const double minCosine = std::cos(angleDegrees * std::numbers::pi / 180);
    const IwExtent1d interval = edge->GetInterval();
    for (int i = 0; i < c_Samples; ++i)
    {
        const double t = interval.min + (i + 0.5) / c_Samples * (interval.max - interval.min);
        IwVector3d a, b;
        if (!UseNormal(primary, t, a) || !UseNormal(other, t, b) || a.Dot(b) < minCosine)
            return false;
    }
    return true;
}
