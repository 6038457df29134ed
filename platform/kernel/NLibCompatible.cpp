// Bringing curves and surfaces onto one B-spline structure. The stand-in does it
// exactly: every object is raised to the highest degree and given the union of
// all knots (knot insertion keeps the shape), so no approximation error arises.
#include "platform/kernel/NLib.h"
#include "platform/kernel/NLibSupport.h"
#include "platform/kernel/occt/OcctNLib.h"

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
using KnotList = std::vector<std::pair<double, int>>; // distinct knots with multiplicities

KnotList Distinct(const std::vector<double>& flat)
{
    KnotList list;
    for (double k : flat)
    {
        if (!list.empty() && k == list.back().first)
            ++list.back().second;
        else
            list.emplace_back(k, 1);
    }
    return list;
}

// The union of knot lists: knots within `epsilon` are one, taking the value of
// the first list that has it and the highest multiplicity.
KnotList Union(const std::vector<KnotList>& lists, double epsilon)
{
    KnotList all;
    for (const KnotList& list : lists)
        all.insert(all.end(), list.begin(), list.end());
    std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.first < b.first; });
    KnotList merged;
    for (const auto& [knot, mult] : all)
    {
        if (!merged.empty() && knot - merged.back().first <= epsilon)
            merged.back().second = std::max(merged.back().second, mult);
        else
            merged.emplace_back(knot, mult);
    }
    return merged;
}

void ToArrays(const KnotList& list, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults)
{
    knots.Resize(1, static_cast<int>(list.size()), false);
    mults.Resize(1, static_cast<int>(list.size()), false);
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        knots(static_cast<int>(i) + 1) = list[i].first;
        mults(static_cast<int>(i) + 1) = list[i].second;
    }
}

// The flat knot vector of the union with its values (so that knots merged within
// epsilon become exactly equal in every object).
void SnapFlat(std::vector<double>& flat, const KnotList& merged, double epsilon)
{
    for (double& k : flat)
        for (const auto& [knot, mult] : merged)
            if (std::abs(k - knot) <= epsilon)
                k = knot;
}

bool SameRange(const std::vector<double>& a, const std::vector<double>& b, double epsilon)
{
    return std::abs(a.front() - b.front()) <= epsilon && std::abs(a.back() - b.back()) <= epsilon;
}

bool Clamped(const KnotList& list, long degree)
{
    return list.front().second == degree + 1 && list.back().second == degree + 1;
}
}

int U_arecco(const std::vector<NLibCurve*>& curves, int& compatible)
{
    compatible = 0;
    if (curves.empty() || std::any_of(curves.begin(), curves.end(), [](auto* c) { return !c; }))
        return 1;
    const NLibCurve& first = *curves.front();
    const double epsilon = 1e-12 * std::max(1.0, std::abs(first.knots.back() - first.knots.front()));
    compatible = std::all_of(curves.begin(), curves.end(), [&](const NLibCurve* c) {
        if (c->degree != first.degree || c->knots.size() != first.knots.size())
            return false;
        for (std::size_t i = 0; i < c->knots.size(); ++i)
            if (std::abs(c->knots[i] - first.knots[i]) > epsilon)
                return false;
        return true;
    });
    return 0;
}

int N_tooacc(NLibWorkspace&, std::vector<NLibCurve*>& curves, double /*tolerance*/)
{
    if (curves.empty() || std::any_of(curves.begin(), curves.end(), [](auto* c) { return !c; }))
        return 1;
    return NLibGuard([&] {
        const std::vector<double>& reference = curves.front()->knots;
        const double epsilon = 1e-9 * std::max(1.0, std::abs(reference.back() - reference.front()));
        std::vector<Handle(Geom_BSplineCurve)> splines;
        long degree = 0;
        for (NLibCurve* record : curves)
        {
            if (record->knots.empty() || !SameRange(record->knots, reference, epsilon) ||
                !Clamped(Distinct(record->knots), record->degree))
                return false;
            Handle(Geom_BSplineCurve) spline = FromNLib(*record);
            if (spline.IsNull())
                return false;
            degree = std::max<long>(degree, spline->Degree());
            splines.push_back(spline);
        }
        std::vector<KnotList> lists;
        for (Handle(Geom_BSplineCurve)& spline : splines)
        {
            spline->IncreaseDegree(static_cast<int>(degree));
            NLibCurve raised;
            ToNLib(*spline, raised);
            lists.push_back(Distinct(raised.knots));
        }
        const KnotList merged = Union(lists, epsilon);
        TColStd_Array1OfReal knots(1, 1);
        TColStd_Array1OfInteger mults(1, 1);
        ToArrays(merged, knots, mults);
        for (std::size_t i = 0; i < splines.size(); ++i)
        {
            splines[i]->InsertKnots(knots, mults, epsilon, false);
            NLibCurve result;
            ToNLib(*splines[i], result);
            SnapFlat(result.knots, merged, epsilon);
            result.rational = result.rational || curves[i]->rational;
            *curves[i] = std::move(result);
        }
        const std::size_t count = curves.front()->knots.size();
        return std::all_of(curves.begin(), curves.end(), [&](auto* c) { return c->knots.size() == count; });
    });
}

int N_toosco(NLibWorkspace&, std::vector<NLibSurface*>& surfaces, int direction)
{
    if (direction < 1 || direction > 3 || surfaces.empty() || std::any_of(surfaces.begin(), surfaces.end(), [](auto* s) { return !s; }))
        return 1;
    const bool inU = direction != 2, inV = direction != 1;
    return NLibGuard([&] {
        const NLibSurface& reference = *surfaces.front();
        const double epsilonU = 1e-9 * std::max(1.0, std::abs(reference.knotsU.back() - reference.knotsU.front()));
        const double epsilonV = 1e-9 * std::max(1.0, std::abs(reference.knotsV.back() - reference.knotsV.front()));
        std::vector<Handle(Geom_BSplineSurface)> patches;
        long degreeU = 0, degreeV = 0;
        for (NLibSurface* record : surfaces)
        {
            if (record->knotsU.empty() || record->knotsV.empty() ||
                (inU && (!SameRange(record->knotsU, reference.knotsU, epsilonU) ||
                         !Clamped(Distinct(record->knotsU), record->degreeU))) ||
                (inV && (!SameRange(record->knotsV, reference.knotsV, epsilonV) ||
                         !Clamped(Distinct(record->knotsV), record->degreeV))))
                return false;
            Handle(Geom_BSplineSurface) patch = FromNLib(*record);
            if (patch.IsNull())
                return false;
            degreeU = std::max<long>(degreeU, patch->UDegree());
            degreeV = std::max<long>(degreeV, patch->VDegree());
            patches.push_back(patch);
        }
        std::vector<KnotList> listsU, listsV;
        for (Handle(Geom_BSplineSurface)& patch : patches)
        {
            patch->IncreaseDegree(static_cast<int>(inU ? degreeU : patch->UDegree()),
                                  static_cast<int>(inV ? degreeV : patch->VDegree()));
            NLibSurface raised;
            ToNLib(*patch, raised);
            listsU.push_back(Distinct(raised.knotsU));
            listsV.push_back(Distinct(raised.knotsV));
        }
        const KnotList mergedU = Union(listsU, epsilonU), mergedV = Union(listsV, epsilonV);
        TColStd_Array1OfReal knotsU(1, 1), knotsV(1, 1);
        TColStd_Array1OfInteger multsU(1, 1), multsV(1, 1);
        ToArrays(mergedU, knotsU, multsU);
        ToArrays(mergedV, knotsV, multsV);
        for (std::size_t i = 0; i < patches.size(); ++i)
        {
            NLibSurface result;
            if (inU)
                patches[i]->InsertUKnots(knotsU, multsU, epsilonU, false);
            if (inV)
                patches[i]->InsertVKnots(knotsV, multsV, epsilonV, false);
            ToNLib(*patches[i], result);
            if (inU)
                SnapFlat(result.knotsU, mergedU, epsilonU);
            if (inV)
                SnapFlat(result.knotsV, mergedV, epsilonV);
            result.rational = result.rational || surfaces[i]->rational;
            *surfaces[i] = std::move(result);
        }
        const NLibSurface& first = *surfaces.front();
        return std::all_of(surfaces.begin(), surfaces.end(), [&](auto* s) {
            return (!inU || s->knotsU.size() == first.knotsU.size()) &&
                   (!inV || s->knotsV.size() == first.knotsV.size());
        });
    });
}
