#include "fileio/ONNearPoles.h"

#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Geometry.h"

#include <algorithm>
#include <functional>

namespace
{
// Points along a side or a curve, this many spans apart, measure its length.
constexpr int c_LengthSpans = 8;

bool ValidIndex(int index, size_t size)
{
    return index >= 0 && static_cast<size_t>(index) < size;
}

// Whether the points along a side or a curve, this many spans apart, measure it no longer than `most`. The
// measure stops once past it: most sides and edges are far longer, and each point costs an evaluation.
bool IsNoLongerThan(const std::function<ON_3dPoint(double)>& at, double most)
{
    double length = 0;
    ON_3dPoint last = at(0);
    for (int i = 1; i <= c_LengthSpans; ++i)
    {
        const ON_3dPoint p = at(static_cast<double>(i) / c_LengthSpans);
        length += p.DistanceTo(last);
        if (length > most)
            return false;
        last = p;
    }
    // Not past it yet: a point that is not a number measures nothing short.
    return length <= most;
}

// Whether the side of the surface's domain the iso flag names is no longer in space than `most`.
bool IsShortSide(const ON_Surface& s, int iso, double most)
{
    const ON_Interval u = s.Domain(0), v = s.Domain(1);
    switch (iso)
    {
    case ON_Surface::W_iso:
        return IsNoLongerThan([&](double f) { return s.PointAt(u[0], v.ParameterAt(f)); }, most);
    case ON_Surface::E_iso:
        return IsNoLongerThan([&](double f) { return s.PointAt(u[1], v.ParameterAt(f)); }, most);
    case ON_Surface::S_iso:
        return IsNoLongerThan([&](double f) { return s.PointAt(u.ParameterAt(f), v[0]); }, most);
    default:
        return IsNoLongerThan([&](double f) { return s.PointAt(u.ParameterAt(f), v[1]); }, most);
    }
}

// Whether the edge's curve is no longer than the tolerance.
bool IsShortEdge(const ON_Brep& b, const ON_BrepEdge& e, double tolerance)
{
    const ON_Curve* c = ValidIndex(e.m_c3i, b.m_C3.size()) ? b.m_C3[static_cast<size_t>(e.m_c3i)] : nullptr;
    if (!c)
        return false;
    const ON_Interval d = c->Domain();
    return IsNoLongerThan([&](double f) { return c->PointAt(d.ParameterAt(f)); }, tolerance);
}

// The surface of the face the trim belongs to.
const ON_Surface* TrimSurface(const ON_Brep& b, const ON_BrepTrim& t)
{
    if (!ValidIndex(t.m_li, b.m_L.size()))
        return nullptr;
    const int fi = b.m_L[static_cast<size_t>(t.m_li)].m_fi;
    const int si = ValidIndex(fi, b.m_F.size()) ? b.m_F[static_cast<size_t>(fi)].m_si : -1;
    return ValidIndex(si, b.m_S.size()) ? b.m_S[static_cast<size_t>(si)] : nullptr;
}
} // namespace

ONNearPoles::ONNearPoles(const ON_Brep& b, double tolerance) : m_vertex(b.m_V.size())
{
    for (size_t i = 0; i < m_vertex.size(); ++i)
        m_vertex[i] = static_cast<int>(i);
    for (size_t ti = 0; ti < b.m_T.size(); ++ti)
    {
        const ON_BrepTrim& t = b.m_T[ti];
        if (t.m_iso < ON_Surface::W_iso || t.m_iso > ON_Surface::N_iso || !ValidIndex(t.m_ei, b.m_E.size()) ||
            !ValidIndex(t.m_vi[0], m_vertex.size()) || !ValidIndex(t.m_vi[1], m_vertex.size()))
            continue;
        // An edge closed on one vertex joins nothing: it stays the edge it is (a short edge a split left
        // between two faces, its ends within its vertex's tolerance).
        const ON_BrepEdge& e = b.m_E[static_cast<size_t>(t.m_ei)];
        const ON_Surface* s = TrimSurface(b, t);
        if (!s || e.m_vi[0] == e.m_vi[1] || !IsShortEdge(b, e, tolerance) || !IsShortSide(*s, t.m_iso, tolerance))
            continue;
        m_poles.insert(static_cast<int>(ti));
        m_vertex[static_cast<size_t>(Find(t.m_vi[1]))] = Find(t.m_vi[0]);
    }
    if (m_poles.empty())
        return;
    for (size_t i = 0; i < m_vertex.size(); ++i)
        Find(static_cast<int>(i));
    for (size_t ti = 0; ti < b.m_T.size(); ++ti)
    {
        const ON_BrepTrim& t = b.m_T[ti];
        if (IsPole(static_cast<int>(ti)) || !ValidIndex(t.m_ei, b.m_E.size()))
            continue;
        const ON_BrepEdge& e = b.m_E[static_cast<size_t>(t.m_ei)];
        if (ValidIndex(e.m_vi[0], m_vertex.size()) && ValidIndex(e.m_vi[1], m_vertex.size()) && e.m_vi[0] != e.m_vi[1] &&
            Vertex(e.m_vi[0]) == Vertex(e.m_vi[1]) && IsShortEdge(b, e, tolerance))
            m_poles.insert(static_cast<int>(ti));
    }
    // A vertex standing for others reaches each of them, with its tolerance.
    const auto own = [&](const ON_BrepVertex& v) { return v.m_tolerance > 0 && v.m_tolerance != ON_UNSET_VALUE ? v.m_tolerance : 0.0; };
    for (size_t i = 0; i < m_vertex.size(); ++i)
    {
        const int root = m_vertex[i];
        if (root == static_cast<int>(i))
            continue;
        const ON_BrepVertex& stand = b.m_V[static_cast<size_t>(root)];
        double& reach = m_tolerance.emplace(root, own(stand)).first->second;
        reach = std::max(reach, stand.point.DistanceTo(b.m_V[i].point) + own(b.m_V[i]));
    }
}

int ONNearPoles::Find(int vertex)
{
    // Halving the path on the way keeps a long chain of joined vertices from costing its length each time.
    while (m_vertex[static_cast<size_t>(vertex)] != vertex)
    {
        int& parent = m_vertex[static_cast<size_t>(vertex)];
        parent = m_vertex[static_cast<size_t>(parent)];
        vertex = parent;
    }
    return vertex;
}

int ONNearPoles::Vertex(int vertex) const
{
    return ValidIndex(vertex, m_vertex.size()) ? m_vertex[static_cast<size_t>(vertex)] : vertex;
}

double ONNearPoles::Tolerance(int vertex, double own) const
{
    const auto found = m_tolerance.find(vertex);
    return found == m_tolerance.end() ? own : std::max(own, found->second);
}
