#include "fileio/ONRevSurfaceBrep.h"

#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Geometry.h"

#include <cmath>
#include <numbers>

namespace
{
// Points of the surface closer than this, relative to its size, are one vertex.
constexpr double c_SamePoint = 1e-12;

// The profile's NURBS form (at another pace where the profile is an arc: the trims are paced onto it) turned
// right-handed about the axis by the angle.
std::unique_ptr<ON_Curve> TurnedProfile(const ON_RevSurface& r, const ON_3dVector& axis, double angle)
{
    auto n = std::make_unique<ON_NurbsCurve>();
    if (!r.m_curve->GetNurbForm(*n) || n->Dimension() != 3)
        return nullptr;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < n->CVCount(); ++i)
    {
        ON_3dPoint p;
        if (!n->GetCV(i, p))
            return nullptr;
        const ON_3dVector v = p - r.m_axis_from;
        const ON_3dPoint q =
            r.m_axis_from + (c * v + s * ON_CrossProduct(axis, v) + (1 - c) * ON_DotProduct(axis, v) * axis);
        const double w = n->Weight(i);
        if (!n->SetCV(i, ON_4dPoint{q.x * w, q.y * w, q.z * w, w}))
            return nullptr;
    }
    return n;
}
} // namespace

std::unique_ptr<ON_Brep> CreateONRevSurfaceBrep(std::unique_ptr<ON_RevSurface> surface)
{
    ON_3dVector axis = surface ? surface->m_axis_to - surface->m_axis_from : ON_3dVector();
    if (!surface || !surface->m_curve || !axis.Unitize() || !surface->m_angle.IsIncreasing() ||
        !surface->m_t.IsIncreasing())
        return nullptr;
    const ON_RevSurface& r = *surface;
    const int angleDir = r.m_bTransposed ? 1 : 0;
    const ON_Interval U = r.Domain(0), V = r.Domain(1);
    const bool fullTurn = std::abs(r.m_angle.Length() - 2 * std::numbers::pi) <= 1e-12;
    const double cu[4] = {U[0], U[1], U[1], U[0]}, cv[4] = {V[0], V[0], V[1], V[1]};
    ON_BoundingBox box;
    if (!r.GetBBox(box))
        return nullptr;
    const double size = box.m_min.DistanceTo(box.m_max);

    auto b = std::make_unique<ON_Brep>();
    const int si = b->AddSurface(surface.release());
    ON_BrepFace& face = b->NewFace(si);
    const int li = b->NewLoop(ON_BrepLoop::outer, face).m_loop_index;
    int corner[4];
    for (int i = 0; i < 4; ++i)
    {
        const ON_3dPoint p = r.PointAt(cu[i], cv[i]);
        corner[i] = -1;
        for (int j = 0; j < i && corner[i] < 0; ++j)
            if (b->m_V[static_cast<size_t>(corner[j])].point.DistanceTo(p) <= c_SamePoint * size)
                corner[i] = corner[j];
        if (corner[i] < 0)
            corner[i] = b->NewVertex(p, 0.0).m_vertex_index;
    }
    // The loop runs south and east with the parameters, north and west against them.
    const ON_Surface::ISO iso[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
    int sideEdge[4] = {-1, -1, -1, -1};
    for (int i = 0; i < 4; ++i)
    {
        const int a = i, e = (i + 1) % 4;
        const bool backwards = i >= 2;
        auto* trim = new ON_LineCurve(ON_3dPoint(cu[a], cv[a], 0), ON_3dPoint(cu[e], cv[e], 0));
        trim->ChangeDimension(2);
        trim->SetDomain(r.Domain(i % 2)[0], r.Domain(i % 2)[1]);
        const int c2i = b->AddTrimCurve(trim);
        const int first = backwards ? e : a, last = backwards ? a : e;
        std::unique_ptr<ON_Curve> edgeCurve;
        if (i % 2 == angleDir)
        {
            // Along the angle, at one end of the profile: the arc its end point turns on.
            const ON_3dPoint start = r.PointAt(cu[first], cv[first]);
            const ON_3dPoint centre = r.m_axis_from + ON_DotProduct(start - r.m_axis_from, axis) * axis;
            const double radius = start.DistanceTo(centre);
            if (radius <= c_SamePoint * size)
            {
                b->NewSingularTrim(b->m_V[static_cast<size_t>(corner[a])], b->m_L[static_cast<size_t>(li)], iso[i],
                                   c2i);
                continue;
            }
            auto arc = std::make_unique<ON_ArcCurve>();
            arc->m_plane = ON_Plane(centre, start - centre, ON_CrossProduct(axis, start - centre));
            arc->m_radius = radius;
            arc->m_angle = {0, r.m_angle.Length()};
            arc->m_t = r.m_t;
            edgeCurve = std::move(arc);
        }
        else if (fullTurn && sideEdge[(i + 2) % 4] >= 0)
        {
            // The seam: the profile at the end of the turn is the one at its start.
            sideEdge[i] = sideEdge[(i + 2) % 4];
        }
        else
        {
            // Along the profile, at one end of the angle.
            const double along = angleDir == 0 ? cu[a] : cv[a];
            edgeCurve = TurnedProfile(r, axis, r.m_angle.ParameterAt(r.m_t.NormalizedParameterAt(along)));
            if (!edgeCurve)
                return nullptr;
        }
        if (edgeCurve)
            sideEdge[i] = b->NewEdge(b->m_V[static_cast<size_t>(corner[first])],
                                     b->m_V[static_cast<size_t>(corner[last])], b->AddEdgeCurve(edgeCurve.release()),
                                     nullptr, 0.0)
                              .m_edge_index;
        b->NewTrim(b->m_E[static_cast<size_t>(sideEdge[i])], backwards, b->m_L[static_cast<size_t>(li)], c2i).m_iso =
            iso[i];
    }
    b->SetTrimTolerances();
    b->SetBoundingBox();
    return b;
}
