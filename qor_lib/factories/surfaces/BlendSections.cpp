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

// The point, unit normal, unit edge tangent, surface parameters and derivatives where the side's rail is at
// t in [0, 1].
struct SidePoint
{
    Vector3 point, normal, tangent;
    IwPoint2d uv;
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
    out.uv = {uv.x, uv.y};
    out.normal = normal.Normalized();
    out.tangent = V(derivative).Normalized();
    return true;
}

// The parameter-plane direction (du, dv) of a direction in the tangent plane, from the first fundamental
// form; false when the derivatives span no plane.
bool ParameterDirection(const IwVector3d derivatives[5], const Vector3& direction, double& du, double& dv)
{
    const Vector3 su = V(derivatives[0]), sv = V(derivatives[1]);
    const double e = su.Dot(su), f = su.Dot(sv), g = sv.Dot(sv), det = e * g - f * f;
    if (!(det > 1e-24))
        return false;
    du = (g * direction.Dot(su) - f * direction.Dot(sv)) / det;
    dv = (e * direction.Dot(sv) - f * direction.Dot(su)) / det;
    return true;
}

double Binomial(int n, int k)
{
    double c = 1;
    for (int m = 0; m < k; ++m)
        c = c * (n - m) / (m + 1);
    return c;
}
} // namespace

Vector3 NormalCurvature(const IwVector3d derivatives[5], const Vector3& direction)
{
    const Vector3 su = V(derivatives[0]), sv = V(derivatives[1]);
    const Vector3 n = su.Cross(sv);
    double du = 0, dv = 0;
    if (!(n.Length() > 1e-12) || !ParameterDirection(derivatives, direction, du, dv))
        return {};
    const Vector3 unit = n.Normalized();
    const double first = (su * du + sv * dv).Dot(su * du + sv * dv);
    if (!(first > 1e-24))
        return {};
    const double second = du * du * V(derivatives[2]).Dot(unit) + 2 * du * dv * V(derivatives[3]).Dot(unit) +
                          dv * dv * V(derivatives[4]).Dot(unit);
    return unit * (second / first);
}

std::optional<Vector3> NormalSectionThirdDerivative(const IwSurface& surface, const IwPoint2d& uv,
                                                    const IwVector3d derivatives[5], const Vector3& direction)
{
    const Vector3 n = V(derivatives[0]).Cross(V(derivatives[1]));
    double du = 0, dv = 0;
    if (!(n.Length() > 1e-12) || !(direction.Length() > 1e-12))
        return std::nullopt;
    const Vector3 unit = n.Normalized(), d = direction.Normalized();
    if (!ParameterDirection(derivatives, d, du, dv))
        return std::nullopt;
    // The third derivatives by central differences of the second ones, a small step of the domain apart.
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    const double hu = 1e-4 * std::max(domain.u.GetLength(), 1e-6), hv = 1e-4 * std::max(domain.v.GetLength(), 1e-6);
    IwVector3d around[4][5];
    IwPoint3d point;
    const IwPoint2d steps[4] = {{uv.x + hu, uv.y}, {uv.x - hu, uv.y}, {uv.x, uv.y + hv}, {uv.x, uv.y - hv}};
    for (int i = 0; i < 4; ++i)
        if (surface.EvaluateDerivatives(steps[i], point, around[i]) != IW_SUCCESS)
            return std::nullopt;
    const Vector3 suuu = (V(around[0][2]) - V(around[1][2])) * (1 / (2 * hu));
    const Vector3 suuv = (V(around[2][2]) - V(around[3][2])) * (1 / (2 * hv));
    const Vector3 suvv = (V(around[0][4]) - V(around[1][4])) * (1 / (2 * hu));
    const Vector3 svvv = (V(around[2][4]) - V(around[3][4])) * (1 / (2 * hv));
    // The curve's second parameter derivatives (u'', v'') cancel the tangential part of the second
    // derivatives, so that its acceleration is the normal curvature vector.
    const Vector3 suu = V(derivatives[2]), suv = V(derivatives[3]), svv = V(derivatives[4]);
    const Vector3 a = suu * (du * du) + suv * (2 * du * dv) + svv * (dv * dv);
    const Vector3 curvature = unit * a.Dot(unit);
    double ddu = 0, ddv = 0;
    if (!ParameterDirection(derivatives, curvature - a, ddu, ddv))
        return std::nullopt;
    const Vector3 r = suuu * (du * du * du) + suuv * (3 * du * du * dv) + suvv * (3 * du * dv * dv) +
                      svvv * (dv * dv * dv) + (suu * (du * ddu) + suv * (du * ddv + ddu * dv) + svv * (dv * ddv)) * 3;
    // The normal section is plane and run at unit speed: its third derivative is k' N - k^2 D.
    return unit * r.Dot(unit) - d * curvature.Dot(curvature);
}

IwBSplineCurve* CreateBlend(double bulge, const Vector3& p1, const Vector3& p2, Vector3 d1, Vector3 d2,
                            const std::vector<Vector3>& derivatives)
{
    const double chord = (p2 - p1).Length();
    if (!(chord >= 1e-12) || !(d1.Length() >= 1e-12) || !(d2.Length() >= 1e-12) ||
        (derivatives.size() != 0 && derivatives.size() != 2 && derivatives.size() != 4))
        return nullptr;
    // End tangents as long as the chord times the bulge; curvature vectors scale with its square, third
    // derivatives with its cube.
    const double s1 = bulge * chord / d1.Length(), s2 = bulge * chord / d2.Length();
    const int orders = derivatives.empty() ? 1 : derivatives.size() == 2 ? 2 : 3;
    const Vector3 start[3] = {d1 * s1, orders < 2 ? Vector3{} : derivatives[0] * (s1 * s1),
                              orders < 3 ? Vector3{} : derivatives[2] * (s1 * s1 * s1)};
    const Vector3 end[3] = {d2 * s2, orders < 2 ? Vector3{} : derivatives[1] * (s2 * s2),
                            orders < 3 ? Vector3{} : derivatives[3] * (s2 * s2 * s2)};
    // A Bezier of degree 2 orders + 1 whose k-th end derivatives are n!/(n-k)! times the k-th forward
    // differences of its first control points and the backward ones of its last.
    const int n = 2 * orders + 1;
    std::vector<Vector3> points(static_cast<size_t>(n) + 1);
    points.front() = p1;
    points.back() = p2;
    double falling = 1;
    for (int k = 1; k <= orders; ++k)
    {
        falling *= n - k + 1;
        Vector3 forward = start[k - 1] * (1 / falling), backward = end[k - 1] * (1 / falling);
        for (int m = 0; m < k; ++m)
        {
            forward = forward - points[static_cast<size_t>(m)] * (((k - m) % 2 ? -1 : 1) * Binomial(k, m));
            backward = backward - points[static_cast<size_t>(n - m)] * ((m % 2 ? -1 : 1) * Binomial(k, m));
        }
        points[static_cast<size_t>(k)] = forward;
        points[static_cast<size_t>(n - k)] = backward * (k % 2 ? -1 : 1);
    }
    return Bezier(*GetIwContext(), points);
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
        IwBSplineCurve* section = nullptr;
        if ((at[1].point - at[0].point).Dot(at[1].point - at[0].point) < 1e-24)
            section = Bezier(context, std::vector<Vector3>(static_cast<size_t>(2 * m_Continuity + 2),
                                                           (at[0].point + at[1].point) * 0.5));
        else
        {
            // Each side's derivatives are those of its face's normal section leaving it along `away`; the
            // section arrives at the second side against that way, which turns the third derivative round.
            std::vector<Vector3> derivatives;
            if (m_Continuity >= 2)
                derivatives = {NormalCurvature(at[0].derivatives, away[0]), NormalCurvature(at[1].derivatives, away[1])};
            if (m_Continuity >= 3)
            {
                const auto j0 = NormalSectionThirdDerivative(*m_Sides[0].surface, at[0].uv, at[0].derivatives, away[0]);
                const auto j1 = NormalSectionThirdDerivative(*m_Sides[1].surface, at[1].uv, at[1].derivatives, away[1]);
                if (!j0 || !j1)
                    return IW_ERR_GENERAL;
                derivatives.push_back(*j0);
                derivatives.push_back(*j1 * -1);
            }
            section = CreateBlend(m_Bulge, at[0].point, at[1].point, away[0], away[1] * -1, derivatives);
        }
        if (!section)
            return IW_ERR_GENERAL;
        sections.push_back(section);
    }
    return IW_SUCCESS;
}
