#include "factories/surfaces/BlendSections.h"

#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <cmath>
#include <memory>

namespace
{
Vector3 V(const IwVector3d& v)
{
    return {v.x, v.y, v.z};
}

IwPoint3d Iw(const Vector3& v)
{
    return {v.x, v.y, v.z};
}

// A Bézier curve over [0, 1] through the control points.
IwBSplineCurve* Bezier(IwContext& context, const std::vector<Vector3>& points)
{
    const long degree = static_cast<long>(points.size()) - 1;
    IwTArray<double> knots;
    for (long i = 0; i <= degree; ++i)
        knots.Add(0);
    for (long i = 0; i <= degree; ++i)
        knots.Add(1);
    IwTArray<IwPoint3d> poles;
    for (const Vector3& point : points)
        poles.Add(Iw(point));
    IwBSplineCurve* curve = nullptr;
    return IwBSplineCurve::CreateFromData(context, 3, degree, knots, poles, {}, curve) == IW_SUCCESS ? curve : nullptr;
}

// The point, unit normal, unit edge tangent and surface derivatives where the side's rail is at t in [0, 1].
struct SidePoint
{
    Vector3 point, normal, tangent;
    IwVector3d derivatives[5];
};

bool Evaluate(const BlendSide& side, double t, SidePoint& out)
{
    const IwExtent1d interval = side.edge->GetInterval();
    const double along = side.from + t * (side.to - side.from);
    const double s = interval.min + (side.reversed ? 1 - along : along) * interval.GetLength();
    IwPoint3d point, uv, surfacePoint;
    IwVector3d derivative;
    if (side.edge->GetCurve()->Evaluate(s, point, derivative) != IW_SUCCESS ||
        side.trim->EvaluatePoint(s, uv) != IW_SUCCESS ||
        side.surface->EvaluateDerivatives({uv.x, uv.y}, surfacePoint, out.derivatives) != IW_SUCCESS)
        return false;
    const Vector3 normal = V(out.derivatives[0]).Cross(V(out.derivatives[1]));
    if (!(normal.Length() > 1e-12) || !(derivative.Length() > 1e-12))
        return false;
    out.point = V(point);
    out.normal = normal.Normalized();
    out.tangent = V(derivative).Normalized();
    return true;
}
} // namespace

Vector3 NormalCurvature(const IwVector3d derivatives[5], const Vector3& direction)
{
    const Vector3 su = V(derivatives[0]), sv = V(derivatives[1]);
    const double e = su.Dot(su), f = su.Dot(sv), g = sv.Dot(sv), det = e * g - f * f;
    const Vector3 n = su.Cross(sv);
    if (!(det > 1e-24) || !(n.Length() > 1e-12))
        return {};
    const Vector3 unit = n.Normalized();
    const double du = (g * direction.Dot(su) - f * direction.Dot(sv)) / det;
    const double dv = (e * direction.Dot(sv) - f * direction.Dot(su)) / det;
    const double first = (su * du + sv * dv).Dot(su * du + sv * dv);
    if (!(first > 1e-24))
        return {};
    const double second = du * du * V(derivatives[2]).Dot(unit) + 2 * du * dv * V(derivatives[3]).Dot(unit) +
                          dv * dv * V(derivatives[4]).Dot(unit);
    return unit * (second / first);
}

IwBSplineCurve* CreateBlend(double bulge, const Vector3& p1, const Vector3& p2, Vector3 d1, Vector3 d2,
                            const std::optional<std::pair<Vector3, Vector3>>& curvatures)
{
    const double chord = (p2 - p1).Length();
    if (!(chord >= 1e-12) || !(d1.Length() >= 1e-12) || !(d2.Length() >= 1e-12))
        return nullptr;
    // End tangents as long as the chord times the bulge; curvature vectors scale with its square.
    const double s1 = bulge * chord / d1.Length(), s2 = bulge * chord / d2.Length();
    d1 = d1 * s1;
    d2 = d2 * s2;
    IwContext& context = *GetIwContext();
    if (!curvatures)
        return Bezier(context, {p1, p1 + d1 * (1.0 / 3), p2 - d2 * (1.0 / 3), p2});
    const double n = 5;
    const Vector3 second1 = curvatures->first * (d1.Dot(d1)), second2 = curvatures->second * (d2.Dot(d2));
    const Vector3 q1 = p1 + d1 * (1 / n), q4 = p2 - d2 * (1 / n);
    const Vector3 q2 = second1 * (1 / (n * (n - 1))) + q1 * 2 - p1;
    const Vector3 q3 = second2 * (1 / (n * (n - 1))) + q4 * 2 - p2;
    return Bezier(context, {p1, q1, q2, q3, q4, p2});
}

bool GetBlendSide(const IwEdge* edge, bool reversed, BlendSide& side, const IwFace* face)
{
    IwTArray<IwFace*> faces;
    if (!edge || !edge->GetCurve())
        return false;
    edge->GetFaces(faces);
    if (faces.GetSize() == 0)
        return false;
    const IwFace* chosen = face ? face : faces[0];
    IwTArray<IwEdgeuse*> uses;
    edge->GetEdgeuses(uses);
    for (const IwEdgeuse* use : uses)
    {
        const IwFaceuse* faceuse = use->GetLoopuse() ? use->GetLoopuse()->GetFaceuse() : nullptr;
        if (!faceuse || faceuse->GetFace() != chosen || faceuse->GetOrientation() != IW_OT_SAME ||
            !use->GetParameterSpaceCurve())
            continue;
        // The same-side loops run counter-clockwise about the normal: the face lies to their left.
        side = {edge, chosen->GetSurface(), use->GetParameterSpaceCurve(),
                use->GetOrientation() == IW_OT_SAME ? 1.0 : -1.0, reversed, 0, 1};
        return side.surface != nullptr;
    }
    return false;
}

IwStatus BlendSweeper::SweepProfile(IwContext& context, const std::vector<double>& parameters,
                                    std::vector<IwBSplineCurve*>& sections)
{
    for (double t : parameters)
    {
        SidePoint at[2];
        if (!Evaluate(m_Sides[0], t, at[0]) || !Evaluate(m_Sides[1], t, at[1]))
            return IW_ERR_GENERAL;
        // Across each edge, away from its face.
        Vector3 away[2];
        for (int k = 0; k < 2; ++k)
        {
            away[k] = at[k].normal.Cross(at[k].tangent) * -m_Sides[k].interiorSide;
            if (m_Direction)
            {
                // Across the face within the plane of the chord and the direction, still away from the face.
                const Vector3 chord = at[1 - k].point - at[k].point;
                const Vector3 planeNormal = chord.Cross(*m_Direction);
                const Vector3 planar = at[k].normal.Cross(planeNormal);
                if (chord.Dot(chord) >= 1e-24 && planeNormal.Dot(planeNormal) >= 1e-24 && planar.Dot(planar) >= 1e-24)
                    away[k] = planar.Normalized() * (planar.Dot(away[k]) > 0 ? 1 : -1);
            }
        }
        const bool curved = m_Continuity >= 2;
        IwBSplineCurve* section = nullptr;
        if ((at[1].point - at[0].point).Dot(at[1].point - at[0].point) < 1e-24)
            section = Bezier(context, std::vector<Vector3>(curved ? 6 : 4, (at[0].point + at[1].point) * 0.5));
        else
            section = CreateBlend(m_Bulge, at[0].point, at[1].point, away[0], away[1] * -1,
                                  curved ? std::optional<std::pair<Vector3, Vector3>>(
                                               {NormalCurvature(at[0].derivatives, away[0]),
                                                NormalCurvature(at[1].derivatives, away[1])})
                                         : std::nullopt);
        if (!section)
            return IW_ERR_GENERAL;
        sections.push_back(section);
    }
    return IW_SUCCESS;
}
