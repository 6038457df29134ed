// Sorting the curves of a network: splitting one set into U and V, ordering each set along the other and
// deciding which curves run backwards.

#include "factories/surfaces/NetworkFactory.h"

#include "database/ObjectList.h"
#include "factories/surfaces/NetworkCurves.h"
#include "factories/surfaces/SurfaceInputs.h"
#include "kernel/KernelTolerance.h"
#include "objects/Curve.h"
#include "objects/CurveOrientation.h"

#include <algorithm>
#include <optional>

namespace
{
using Curves = std::vector<Curve*>;

Curves CurvesOf(const GeometryFactoryBase& factory, size_t index)
{
    CRefPtr<ObjectList> list;
    Curves curves;
    if (factory.GetObjectListInput(index, list) && list)
        list->GetCurves(curves);
    return curves;
}

double Tolerance(const Curves& u, const Curves& v)
{
    std::vector<IwBSplineCurve*> splines;
    for (const Curves* set : {&u, &v})
        for (const Curve* curve : *set)
            splines.push_back(curve->GetJoinedSpline());
    return GetRelativeTolerance(splines, true);
}

bool Near(const BasePoint3D<double>& a, const BasePoint3D<double>& b, double tolerance)
{
    return (a - b).Length() < tolerance;
}

// The members of a pole set: three or more open curves with an end at one point, or two that close a
// loop; empty when there is none.
std::vector<size_t> FindPoleSet(const Curves& curves, double s)
{
    for (size_t i = 0; i < curves.size(); ++i)
    {
        if (curves[i]->IsClosed())
            continue;
        const BasePoint3D<double> start = curves[i]->GetStartPoint(), end = curves[i]->GetEndPoint();
        std::vector<size_t> a{i}, b{i};
        for (size_t j = i + 1; j < curves.size(); ++j)
        {
            if (curves[j]->IsClosed())
                continue;
            const BasePoint3D<double> sj = curves[j]->GetStartPoint(), ej = curves[j]->GetEndPoint();
            if (Near(sj, start, s) || Near(ej, start, s))
                a.push_back(j);
            if (Near(sj, end, s) || Near(ej, end, s))
                b.push_back(j);
        }
        if (a.size() > 2)
            return a;
        if (b.size() > 2)
            return b;
        if (a.size() == 2 && a == b)
            return a;
    }
    return {};
}

// Groups by distance: the farthest pair seeds the first group, curves crossing a member of one group join
// the other, and what is left joins the group of the curve it lies farthest from.
void GroupByDistance(const Curves& curves, double r, Curves& u, Curves& v)
{
    const size_t n = curves.size();
    std::vector<std::vector<double>> distance(n, std::vector<double>(n, -1));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            distance[i][j] = distance[j][i] = CurveDistance(*curves[i], *curves[j]);
    size_t a = 0, b = 1;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (distance[i][j] > distance[a][b])
                a = i, b = j;
    std::vector<int> group(n, 0);
    std::vector<size_t> members[2] = {{a, b}, {}};
    group[a] = group[b] = 1;
    for (bool added = true; added;)
    {
        added = false;
        for (int from : {0, 1})
            for (size_t k = 0; k < members[from].size(); ++k)
                for (size_t i = 0; i < n; ++i)
                    if (group[i] == 0 && distance[members[from][k]][i] < r)
                    {
                        group[i] = 2 - from;
                        members[1 - from].push_back(i);
                        added = true;
                    }
    }
    for (;;)
    {
        std::optional<std::pair<size_t, size_t>> farthest;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                if (group[i] == 0 && group[j] != 0 &&
                    (!farthest || distance[i][j] > distance[farthest->first][farthest->second]))
                    farthest = {i, j};
        if (!farthest)
            break;
        group[farthest->first] = group[farthest->second];
        members[group[farthest->second] - 1].push_back(farthest->first);
    }
    for (size_t i : members[0])
        u.push_back(curves[i]);
    for (size_t i : members[1])
        v.push_back(curves[i]);
}

// U and V from one set of three or more curves; false for fewer.
bool Split(const Curves& curves, double s, double r, Curves& u, Curves& v)
{
    if (curves.size() < 3)
        return false;
    u.clear();
    v.clear();
    const bool anyClosed = std::any_of(curves.begin(), curves.end(), [](const Curve* c) { return c->IsClosed(); });
    const bool allClosed = std::all_of(curves.begin(), curves.end(), [](const Curve* c) { return c->IsClosed(); });
    if (anyClosed && !allClosed)
    {
        for (Curve* curve : curves)
            (curve->IsClosed() ? u : v).push_back(curve);
        return true;
    }
    if (const std::vector<size_t> poles = FindPoleSet(curves, s); !poles.empty())
    {
        for (size_t i = 0; i < curves.size(); ++i)
            (std::find(poles.begin(), poles.end(), i) != poles.end() ? u : v).push_back(curves[i]);
        return true;
    }
    GroupByDistance(curves, r, u, v);
    return true;
}

bool AlikeClosed(const Curves& curves)
{
    return std::all_of(curves.begin(), curves.end(),
                       [&](const Curve* c) { return c->IsClosed() == curves.front()->IsClosed(); });
}

// The curves in the order in which they cross the other curve.
void OrderAlong(Curves& curves, const Curve& across)
{
    std::vector<std::pair<double, Curve*>> entries;
    for (Curve* curve : curves)
        entries.emplace_back(ClosestParameters(*curve, across).second, curve);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < curves.size(); ++i)
        curves[i] = entries[i].second;
}

// Open curves meeting at one pole, facing fewer than two curves: those that end at the first curve's
// pole end where it does.
bool OrientAtPole(const Curves& curves, double s, std::vector<CurveOrientationData>& records)
{
    if (curves.size() == 1)
        return false;
    const BasePoint3D<double> s0 = curves.front()->GetStartPoint(), e0 = curves.front()->GetEndPoint();
    const BasePoint3D<double> sl = curves.back()->GetStartPoint(), el = curves.back()->GetEndPoint();
    bool atStart = true;
    BasePoint3D<double> pole;
    if (Near(sl, s0, s) || Near(el, s0, s))
        pole = s0;
    else if (Near(sl, e0, s) || Near(el, e0, s))
        pole = e0, atStart = false;
    else
        return false;
    for (size_t i = 1; i < curves.size(); ++i)
    {
        const BasePoint3D<double> meant = atStart ? curves[i]->GetStartPoint() : curves[i]->GetEndPoint();
        const BasePoint3D<double> other = atStart ? curves[i]->GetEndPoint() : curves[i]->GetStartPoint();
        if ((meant - pole).Length() > s)
        {
            if ((other - pole).Length() > s)
                return false;
            records[i].flipped = true;
        }
    }
    return true;
}

// One flipped flag per curve of `curves` against the other direction; false when they cannot be decided.
bool Orient(const Curves& curves, const Curves& others, double s, std::vector<CurveOrientationData>& records)
{
    records.assign(curves.size(), {});
    const bool closed = curves.front()->IsClosed();
    if (!closed && others.size() >= 2)
    {
        for (size_t i = 0; i < curves.size(); ++i)
            records[i].flipped = ParameterNearest(*curves[i], *others.back()) <
                                 ParameterNearest(*curves[i], *others.front());
        return true;
    }
    if (!closed)
        return OrientAtPole(curves, s, records);
    if (curves.size() == 1)
        return true;
    if (others.size() < 3)
    {
        // The turning sense about the crossing with the first other curve, seen from the curve's middle.
        for (size_t i = 0; i < curves.size(); ++i)
        {
            const auto [tc, to] = ClosestParameters(*curves[i], *others.front());
            BasePoint3D<double> p, t;
            if (!curves[i]->EvaluatePointAndTangent(tc, p, t, false))
                return false;
            const BasePoint3D<double> n = t.Normalized().Cross(others.front()->EvaluateTangent(to, false).Normalized());
            const BasePoint3D<double> m = curves[i]->GetControlPointsCentroid() - p;
            if (n.Dot(n) < 1e-24 || m.Dot(m) < 1e-24)
                return false;
            records[i].flipped = n.Dot(m) < 0;
        }
        return true;
    }
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const CRefPtr<Curve> moved(
            ChangeClosedCurveSeam(curves[i], ParameterNearest(*curves[i], *others.front()), true));
        if (!moved)
            return false;
        records[i].flipped = ParameterNearest(*moved, *others[2]) < ParameterNearest(*moved, *others[1]);
    }
    return true;
}

CRefPtr<ObjectList> ListOf(const Curves& curves)
{
    CRefPtr<ObjectList> list(CreateObjectList());
    for (Curve* curve : curves)
        list->Add(curve);
    return list;
}
} // namespace

void NetworkFactory::Sort()
{
    Curves u = CurvesOf(*this, 0), v = CurvesOf(*this, 1);
    if (u.empty())
        return;
    const double s = GetSingularityTol();
    const double r = Tolerance(u, v);
    if (v.empty() && !Split(Curves(u), s, r, u, v))
        return;
    if (u.empty() || v.empty() || !AlikeClosed(u) || !AlikeClosed(v))
        return;
    OrderAlong(u, *v.front());
    OrderAlong(v, *u.front());
    std::vector<CurveOrientationData> uRecords, vRecords;
    if (!Orient(u, v, s, uRecords) || !Orient(v, u, s, vRecords))
        return;
    // Written only now: a sort that stops leaves the user's lists as they were.
    SetObjectListInput(0, ListOf(u).Get());
    SetObjectListInput(1, ListOf(v).Get());
    StoreOrientationList(*this, 2, uRecords);
    StoreOrientationList(*this, 3, vRecords);
}
