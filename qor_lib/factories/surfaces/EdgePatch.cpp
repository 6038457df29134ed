/*
 * Fills a loop of three or more edges with one bicubic surface per side. The constructor refits
 * the edge curves and, when each side has a curve and a face, tabulates binormals, places the
 * polygon's corners and derives the bulge scale; the evaluation methods rely on that state.
 * EvaluatePoint blends the sides by distance. BuildEdgePatch samples it over one triangle per
 * side, fits once, compares the normals of neighbouring fits along their seams, then fits again
 * with the seam tangents added.
 */
#include "factories/surfaces/EdgePatch.h"

#include "kernel/CurveRefit.h"
#include "kernel/KernelConstruction.h"
#include "objects/ArcLength.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveOrientation.h"
#include "objects/FaceClosestPoint.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr double c_Pi = 3.14159265358979323846;
// Steps of the binormal table along each side: every sample of the fill blends every side's binormal,
// and a closest-point query per side and sample costs seconds for a hexagon at 20 × 20 points, while
// the binormal turns slowly enough along a side to be read from a table.
constexpr size_t c_BinormalSteps = 64;
// Above this angle between the face normals at any corner, the whole patch goes without
// face-aligned tangents along its edges.
constexpr double c_CornerAngle = 10 * c_Pi / 180;
constexpr double c_SeamAngle = 5 * c_Pi / 180;

Point3 ToPoint(const IwPoint3d& p)
{
    return {p.x, p.y, p.z};
}

Point3 Unit(const Point3& v)
{
    // A zero vector comes back as zero instead of NaN, so a failed normal or tangent travels on as
    // a zero vector.
    return v.Dot(v) > 0 ? v.Normalized() : v;
}

double AngleBetween(const Point3& a, const Point3& b)
{
    // Both vectors must be unit length; the clamp stops a dot product rounded just past 1 from
    // turning into NaN. A zero vector gives 90 degrees, so a missing normal fails both the corner
    // and the seam limit.
    return std::acos(std::clamp(a.Dot(b), -1.0, 1.0));
}

// The face of a naked edge, whether its same-side use runs with the edge, and the use's curve in the
// face's parameter plane.
const IwFace* FaceOf(const IwEdge& edge, double& direction, const IwCurve*& uvCurve)
{
    IwTArray<IwEdgeuse*> uses;
    edge.GetEdgeuses(uses);
    for (size_t k = 0; k < uses.GetSize(); ++k)
    {
        const IwLoopuse* loopuse = uses[k]->GetLoopuse();
        const IwFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
        if (faceuse && faceuse->GetOrientation() == IW_OT_SAME)
        {
            direction = uses[k]->GetOrientation() == IW_OT_SAME ? 1 : -1;
            uvCurve = uses[k]->GetParameterSpaceCurve();
            return faceuse->GetFace();
        }
    }
    return nullptr;
}

Point3 SurfaceNormal(const IwSurface* surface, const Point3& point)
{
    IwPoint2d uv;
    IwVector3d normal;
    if (!surface || !GetClosestPoint(surface, point, &uv, nullptr) || surface->EvaluateNormal(uv, normal) != IW_SUCCESS)
        return {};
    return Unit(ToPoint(normal));
}

// Evens out a row of samples: the same number of points at equal arc length along a cubic through them.
void EvenOut(Point3* row, size_t count)
{
    std::unique_ptr<IwBSplineCurve> curve(
        NLibInterpolateCurve(row, nullptr, count, 3, false, IW_CP_CENTRIPETAL, nullptr, nullptr, nullptr));
    IwTArray<double> params;
    if (!curve || !EquallySpacedPoints(curve.get(), uint32_t(count - 1), params) || params.GetSize() != count)
        return;
    for (size_t c = 0; c < count; ++c)
    {
        IwPoint3d p;
        curve->EvaluatePoint(params[c], p);
        row[c] = ToPoint(p);
    }
}

// The samples of one side's triangle and their tangent constraints.
struct PointInfo
{
    // Row by row, nU points each: point c of row r is at r * nU + c. Row 0 lies on the edge and
    // the last row falls on the polygon's centre.
    std::vector<Point3> grid;
    InterpolatePointsTangentInfo tangents;
};

IwSurface* CreateSurface(size_t nU, size_t m, const PointInfo& info)
{
    std::vector<double> u(nU), v(m);
    for (size_t c = 0; c < nU; ++c)
        u[c] = double(c) / double(nU - 1);
    for (size_t j = 0; j < m; ++j)
        v[j] = GetVParam(j, m);
    return NLibInterpolatePoints(info.grid.data(), nU, m, 3, 3, false, false, &u, &v, &info.tangents);
}

Point3 SurfaceNormalAt(const IwSurface* surface, double u, double v)
{
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    IwVector3d normal;
    const IwPoint2d uv{domain.u.min + u * domain.u.GetLength(), domain.v.min + v * domain.v.GetLength()};
    return surface->EvaluateNormal(uv, normal) == IW_SUCCESS ? Unit(ToPoint(normal)) : Point3();
}

Point3 SurfaceUDerivative(const IwSurface* surface, double u, double v)
{
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    const IwPoint2d uv{domain.u.min + u * domain.u.GetLength(), domain.v.min + v * domain.v.GetLength()};
    IwPoint3d point;
    IwVector3d derivatives[5];
    return surface->EvaluateDerivatives(uv, point, derivatives) == IW_SUCCESS ? Unit(ToPoint(derivatives[0])) : Point3();
}
} // namespace

EdgePatch::EdgePatch(const std::vector<const IwEdge*>& edges, const std::vector<bool>& reversedFlags,
                     const std::vector<const IwBSplineCurve*>& edgeCurves, double bulge)
    : m_Bulge(bulge)
{
    for (size_t i = 0; i < edges.size(); ++i)
    {
        Side side;
        side.edge = edges[i];
        side.edgeCurve = edgeCurves[i];
        if (const IwFace* face = FaceOf(*edges[i], side.direction, side.uvCurve))
            side.surface = face->GetSurface();
        side.curve = RefitCurve(edgeCurves[i], 0.001, true);
        if (side.curve && reversedFlags[i])
        {
            std::vector<IwBSplineCurve*> one{side.curve};
            ReverseSegments(one);
        }
        // The sides need a common range of 0 to 1 for t. A failed change deletes the curve and
        // nulls it, so that IsValid refuses the patch.
        if (side.curve && side.curve->EditParameterization({0, 1}) != IW_SUCCESS)
        {
            delete side.curve;
            side.curve = nullptr;
        }
        m_Sides.push_back(side);
    }
    if (IsValid())
        Initialize();
}

EdgePatch::~EdgePatch()
{
    for (Side& side : m_Sides)
        delete side.curve;
}

bool EdgePatch::IsValid() const
{
    return m_Sides.size() >= 3 &&
           std::all_of(m_Sides.begin(), m_Sides.end(), [](const Side& s) { return s.curve && s.surface; });
}

void EdgePatch::Initialize()
{
    const size_t n = m_Sides.size();
    for (Side& side : m_Sides)
        for (size_t k = 0; k <= c_BinormalSteps; ++k)
            side.binormals.push_back(BinormalFromKernel(side, double(k) / double(c_BinormalSteps)));
    // This circumradius puts the sides at distance 1 from the centre. A square gets corners (1,
    // 1), (−1, 1), (−1, −1) and (1, −1), and side 0 runs from the last corner to the first.
    const double radius = 1 / std::cos(c_Pi / double(n));
    for (size_t i = 0; i < n; ++i)
    {
        const double angle = c_Pi / double(n) + 2 * c_Pi * double(i) / double(n);
        m_Corners.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    const Point2 mid = (m_Corners[n - 1] + m_Corners[0]) * 0.5;
    const double inradius = std::sqrt(mid.Dot(mid));
    m_Width = n % 2 == 0 ? 2 * inradius : inradius + 1;

    // At scale zero the evaluations below give the unbulged blend, whose size is needed to set the
    // scale. Each distance from a side's midpoint to the centre is divided by the centre's
    // distance parameter, 0.5, so 10 units on every side and a bulge of 1 give a scale of 20.
    m_Scale = 0;
    const Point3 centre = EvaluatePoint({0, 0});
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Point2 m = (m_Corners[Previous(i)] + m_Corners[i]) * 0.5;
        sum += (EvaluatePoint(m) - centre).Length() / GetDistParam(i, {0, 0});
    }
    m_Scale = m_Bulge * sum / double(n);
}

double EdgePatch::GetDistParam(size_t i, const Point2& p) const
{
    const Point2 a = m_Corners[Previous(i)], b = m_Corners[i];
    const Point2 ab = b - a;
    const double length2 = std::max(ab.Dot(ab), 1e-24);
    const double s = std::clamp((p - a).Dot(ab) / length2, 0.0, 1.0);
    // Taking the corner itself at the ends avoids rounding, so a point at a corner has distance
    // exactly zero.
    const Point2 q = s == 0 ? a : s == 1 ? b : a + ab * s;
    const Point2 d = p - q;
    return std::sqrt(d.Dot(d)) / m_Width;
}

double EdgePatch::GetBoundaryParam(size_t i, const Point2& p) const
{
    // The ratio is 0 where side i meets the previous side and 1 where it meets the next. In a
    // square, (1, 0.5) is 0.75 from side 0's previous side and 0.25 from its next, giving 0.75. In
    // a triangle both are zero at the opposite corner, hence the 0.5.
    const double before = GetDistParam(Previous(i), p), after = GetDistParam(Next(i), p);
    return before + after > 0 ? before / (after + before) : 0.5;
}

Point3 EdgePatch::EvaluateEdgePoint(size_t i, double t) const
{
    IwPoint3d p;
    m_Sides[i].curve->EvaluatePoint(t, p);
    return ToPoint(p);
}

Point3 EdgePatch::EvaluateEdgeTangent(size_t i, double t) const
{
    IwPoint3d p;
    IwVector3d d;
    m_Sides[i].curve->Evaluate(t, p, d);
    return Unit(ToPoint(d));
}

// The direction away from the edge's face, in the face's tangent plane: the face lies to the left of its
// same-side use looking along the surface normal, so that the binormal normal × use direction leads
// into the face and its negation into the hole.
Point3 EdgePatch::BinormalFromKernel(const Side& side, double t) const
{
    IwPoint3d p;
    side.curve->EvaluatePoint(t, p);
    // The point is carried back to the edge's own curve because side.direction is relative to the
    // edge, while side.curve may have been reversed.
    const double u = GetClosestPoint(side.edgeCurve, ToPoint(p));
    IwPoint3d onEdge;
    IwVector3d derivative;
    side.edgeCurve->Evaluate(u, onEdge, derivative);
    const Point3 along = Unit(ToPoint(derivative)) * side.direction;
    return Unit(NormalOnEdge(side, ToPoint(onEdge)).Cross(along));
}

// Through the edge's curve in the face's parameter plane where there is one, which spares a closest-point
// search on the surface (the costliest query of the fill).
Point3 EdgePatch::NormalOnEdge(const Side& side, const Point3& point)
{
    const IwCurve* curve = side.edge->GetCurve();
    if (!side.uvCurve || !curve)
        return SurfaceNormal(side.surface, point);
    IwPoint3d uv;
    IwVector3d normal;
    // The 3D curve's parameter is used directly on the parameter-plane curve, so the two must
    // share a parameterization. If either evaluation fails, the closest-point search takes over.
    if (side.uvCurve->EvaluatePoint(GetClosestPoint(curve, point), uv) != IW_SUCCESS ||
        side.surface->EvaluateNormal({uv.x, uv.y}, normal) != IW_SUCCESS)
        return SurfaceNormal(side.surface, point);
    return Unit(ToPoint(normal));
}

Point3 EdgePatch::EvaluateEdgeCrossBoundary(size_t i, double t) const
{
    const std::vector<Point3>& table = m_Sides[i].binormals;
    if (table.empty() || m_Scale == 0)
        return {};
    const double at = std::clamp(t, 0.0, 1.0) * double(c_BinormalSteps);
    // At t = 1, at is 64; holding k at 63 with f = 1 reads the last entry without going past the
    // table.
    const size_t k = std::min(size_t(at), c_BinormalSteps - 1);
    const double f = at - double(k);
    // The table points into the face, so with a positive scale the minus sign pushes into the
    // hole.
    return Unit(table[k] * (1 - f) + table[k + 1] * f) * -m_Scale;
}

Point3 EdgePatch::EvaluateEdgeInterpolant(size_t i, double t, double d) const
{
    return EvaluateEdgePoint(i, t) + EvaluateEdgeCrossBoundary(i, t) * d;
}

double EdgePatch::GetBlendFactor(size_t i, const Point2& uv) const
{
    const double d = GetDistParam(i, uv);
    return d < 1e-12 ? 100 : (1 - d * d) / (d * d);
}

Point3 EdgePatch::EvaluatePoint(const Point2& p) const
{
    const size_t n = m_Sides.size();
    if (n == 0)
        return {};
    std::vector<double> d(n);
    for (size_t i = 0; i < n; ++i)
    {
        d[i] = GetDistParam(i, p);
        // The weight below would divide by zero here. Returning the edge point also makes the fill
        // pass through its side curves.
        if (d[i] < 1e-12)
            return EvaluateEdgePoint(i, GetBoundaryParam(i, p));
    }
    double total = 0;
    std::vector<double> w(n);
    // Weights grow sharply near a side: 3 at distance 0.5, 99 at 0.1. At the centre the sides
    // count equally.
    for (size_t i = 0; i < n; ++i)
        total += w[i] = (1 - d[i] * d[i]) / (d[i] * d[i]);
    Point3 result;
    for (size_t i = 0; i < n; ++i)
        result = result + EvaluateEdgeInterpolant(i, GetBoundaryParam(i, p), d[i]) * (w[i] / total);
    return result;
}

bool EdgePatch::IsInsidePolygon(const Point2& uv) const
{
    for (size_t i = 0; i < m_Sides.size(); ++i)
    {
        const Point2 a = m_Corners[Previous(i)], b = m_Corners[i];
        // The corners run anticlockwise, so this normal points inwards; points on a side count as
        // inside.
        Point2 normal{a.y - b.y, b.x - a.x};
        normal = normal * (1 / std::sqrt(normal.Dot(normal)));
        if (normal.Dot(uv - a) < -1e-12)
            return false;
    }
    return true;
}

Point2 EdgePatch::GetPolygonalUVTriangular(size_t i, const Point2& sv) const
{
    const Point2 a = m_Corners[Previous(i)], b = m_Corners[i];
    return (a + (b - a) * sv.x) * (1 - sv.y);
}

Point2 EdgePatch::GetPolygonalUVParallelogram(size_t i, const Point2& st) const
{
    const Point2 a = m_Corners[Previous(i)], b = m_Corners[i];
    // In st, (0, 0), (1, 0), (1, 1) and (0, 1) map to the side's start, its end, the next corner
    // and the centre. In a hexagon these four form a true parallelogram.
    const Point2 p1 = a + (b - a) * st.x, p2 = m_Corners[Next(i)] * st.x;
    return p1 + (p2 - p1) * st.y;
}

Point3 EdgePatch::GetSurfaceNormal(size_t i, const Point3& point) const
{
    return NormalOnEdge(m_Sides[i], point);
}

bool EdgePatch::CalcAreEdgeSurfacesG1() const
{
    for (size_t i = 0; i < m_Sides.size(); ++i)
    {
        const Point3 n1 = GetSurfaceNormal(i, EvaluateEdgePoint(i, 0));
        const Point3 n2 = GetSurfaceNormal(Previous(i), EvaluateEdgePoint(Previous(i), 1));
        if (AngleBetween(n1, n2) > c_CornerAngle)
            return false;
    }
    return true;
}

double GetVParam(size_t j, size_t m)
{
    // m must be at least 4, which means nV of at least 2 in BuildEdgePatch. With m = 6 the rows
    // lie at 0, 1/12, 1/6, 1/3, 2/3 and 1.
    const double step = 1.0 / double(m - 3);
    if (j == 0)
        return 0;
    if (j == 1)
        return 0.25 * step;
    if (j == 2)
        return 0.5 * step;
    return double(j - 2) * step;
}

Point3 AlignTangentToNormal(const Point3& tangent, const Point3& normal)
{
    // For example, (1, 0, 1) against the normal (0, 0, 1) gives (1, 0, 0). A tangent parallel to
    // the normal has nothing left and gives zero.
    return Unit(normal.Cross(Unit(tangent.Cross(normal))));
}

void BuildEdgePatch(const EdgePatch& patch, size_t nU, size_t nV, std::vector<IwSurface*>& surfaces)
{
    const size_t n = patch.GetSideCount();
    if (n < 3 || !patch.IsValid())
        return;
    const size_t m = nV + 2;
    const bool g1 = patch.CalcAreEdgeSurfacesG1();
    std::vector<PointInfo> infos(n);
    std::vector<std::unique_ptr<IwSurface>> first(n);
    for (size_t i = 0; i < n; ++i)
    {
        PointInfo& info = infos[i];
        info.grid.resize(nU * m);
        for (size_t r = 0; r < m; ++r)
        {
            const double v = GetVParam(r, m);
            for (size_t c = 0; c < nU; ++c)
                info.grid[r * nU + c] =
                    patch.EvaluatePoint(patch.GetPolygonalUVTriangular(i, {double(c) / double(nU - 1), v}));
            // The last row is one point repeated, which has no length to space out.
            if (r + 1 < m)
                EvenOut(&info.grid[r * nU], nU);
        }
        if (g1)
            for (size_t c = 0; c < nU; ++c)
                info.tangents.vStart.push_back(AlignTangentToNormal(
                    Unit(info.grid[nU + c] - info.grid[c]), patch.GetSurfaceNormal(i, info.grid[c])));
        // Zero entries are placeholders: row 0 is filled here from the edge's tangents, the seam
        // rows only after the first fits.
        info.tangents.uStart.assign(m, Point3());
        info.tangents.uEnd.assign(m, Point3());
        info.tangents.uStart[0] = patch.EvaluateEdgeTangent(i, 0);
        info.tangents.uEnd[0] = patch.EvaluateEdgeTangent(i, 1);
        // The tangents are directions; the fit chooses their lengths.
        info.tangents.mode = 1;
        first[i].reset(CreateSurface(nU, m, info));
    }
    // The first fits stay unchanged while the seams are read, so the outcome does not depend on
    // the order of the sides. If any of them failed, the final fits run with the tangents already
    // set.
    if (std::all_of(first.begin(), first.end(), [](const auto& s) { return s != nullptr; }))
        for (size_t i = 0; i < n; ++i)
            for (int e : {0, 1})
            {
                // This patch's u = 0 is the seam with the previous side's u = 1, and its u = 1 the
                // seam with the next side's u = 0.
                const IwSurface* neighbour = first[e == 0 ? (i + n - 1) % n : (i + 1) % n].get();
                std::vector<Point3>& list = e == 0 ? infos[i].tangents.uStart : infos[i].tangents.uEnd;
                for (size_t j = 1; j + 1 < m; ++j)
                {
                    const double v = GetVParam(j, m);
                    const Point3 n1 = SurfaceNormalAt(first[i].get(), e, v);
                    const Point3 n2 = SurfaceNormalAt(neighbour, 1 - e, v);
                    // Both patches turn their u tangents into the plane of the same averaged
                    // normal, so the two fits aim for one tangent plane there. A larger angle
                    // leaves the row's entry zero.
                    if (AngleBetween(n1, n2) <= c_SeamAngle)
                        list[j] = AlignTangentToNormal(SurfaceUDerivative(first[i].get(), e, v), Unit((n1 + n2) * 0.5));
                }
            }
    // A side whose fit fails is left out, so fewer than n surfaces can be added.
    for (size_t i = 0; i < n; ++i)
        if (IwSurface* surface = CreateSurface(nU, m, infos[i]))
            surfaces.push_back(surface);
}
