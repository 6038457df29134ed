#include "platform/kernel/IwProfileSweeper.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwCurveContinuity.h"
#include "platform/kernel/IwSweepProfile.h"
#include "platform/kernel/IwSweepRail.h"
#include "platform/kernel/NLib.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// More sections than this per segment are not added: the surface is then taken as it stands.
constexpr std::size_t c_MostSectionsPerSpan = 129;
constexpr int c_MostRefinements = 10;

using OwnedCurves = std::vector<std::unique_ptr<IwBSplineCurve>>;

// A fitting-library workspace for one call.
struct Workspace
{
    Workspace() { N_inurbs(workspace); }
    ~Workspace() { N_enurbs(workspace); }
    NLibWorkspace workspace;
};

// The profiles' weights at t: 1 at a profile's own parameter, falling linearly to 0 at its neighbours';
// before the first and after the last profile the end profile alone.
std::vector<double> BlendWeights(const std::vector<double>& own, double t)
{
    std::vector<double> weights(own.size(), 0.0);
    if (t <= own.front())
        weights.front() = 1;
    else if (t >= own.back())
        weights.back() = 1;
    else
    {
        const std::size_t next = std::upper_bound(own.begin(), own.end(), t) - own.begin();
        const double span = own[next] - own[next - 1];
        const double w = span > 0 ? (own[next] - t) / span : 1;
        weights[next - 1] = w;
        weights[next] += 1 - w;
    }
    return weights;
}

// A new curve: the homogeneous control points of the curves, made compatible, summed with the weights.
IwBSplineCurve* BlendCurves(const std::vector<const IwBSplineCurve*>& curves, const std::vector<double>& weights)
{
    Workspace scope;
    NLibWorkspace& workspace = scope.workspace;
    std::vector<NLibCurve*> records;
    for (const IwBSplineCurve* curve : curves)
    {
        IwTArray<double> knots;
        curve->GetKnots(knots);
        NLibCurve* record = S_getcur(workspace, curve->GetControlPointCount(), curve->GetDegree(),
                                     static_cast<long>(knots.GetSize()));
        if (!record || U_curcop(*curve, *record) != 0)
            return nullptr;
        records.push_back(record);
    }
    if (N_tooacc(workspace, records, 0) != 0)
        return nullptr;
    NLibCurve blended = *records.front();
    std::fill(blended.points.begin(), blended.points.end(), 0.0);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        blended.rational = blended.rational || records[i]->rational;
        for (std::size_t k = 0; k < blended.points.size(); ++k)
            blended.points[k] += weights[i] * records[i]->points[k];
    }
    IwTArray<double> knots, rationalWeights;
    IwTArray<IwPoint3d> points;
    for (double knot : blended.knots)
        knots.Add(knot);
    for (long i = 0; i < blended.controlCount; ++i)
    {
        const double* h = &blended.points[4 * i];
        points.Add({h[0] / h[3], h[1] / h[3], h[2] / h[3]});
        if (blended.rational)
            rationalWeights.Add(h[3]);
    }
    IwBSplineCurve* result = nullptr;
    if (IwBSplineCurve::CreateFromData(*curves.front()->GetContext(), 3, blended.degree, knots, points,
                                       rationalWeights, result) != IW_SUCCESS)
        return nullptr;
    return result;
}

// The largest distance of the surface's curve at rail parameter v (sections run along the surface's u here)
// from the section, at points spread over the section's interval, each measured to the section's nearest
// point (found from the same parameter): a section that runs round its shape a little further than its
// neighbours is no deviation.
double Deviation(const IwBSplineSurface& surface, const IwBSplineCurve& section, double v)
{
    const IwExtent1d interval = section.GetNaturalInterval();
    const long samples = std::max<long>(16, 2 * section.GetControlPointCount());
    double largest = 0;
    for (long i = 0; i <= samples; ++i)
    {
        const double u = interval.min + interval.GetLength() * i / samples;
        IwPoint3d onSurface;
        if (surface.EvaluatePoint({u, v}, onSurface) != IW_SUCCESS)
            return HUGE_VAL;
        double s = u, distance = HUGE_VAL;
        for (int step = 0; step < 4; ++step)
        {
            IwPoint3d point;
            IwVector3d derivative;
            if (section.Evaluate(s, point, derivative) != IW_SUCCESS)
                return HUGE_VAL;
            distance = (point - onSurface).Length();
            const double speed = derivative.Dot(derivative);
            if (speed <= 0)
                break;
            s = std::clamp(s + (onSurface - point).Dot(derivative) / speed, interval.min, interval.max);
        }
        largest = std::max(largest, distance);
    }
    return largest;
}

// The spans (sections along u, the rail along v, each clamped and cubic across) laid end to end along v,
// meeting with full-multiplicity knots; false when their sections differ in structure.
bool JoinAlongV(const std::vector<NLibSurface*>& spans, NLibSurface& joined)
{
    if (spans.empty() || !spans.front())
        return false;
    const NLibSurface& first = *spans.front();
    joined = first;
    const long p = first.degreeV;
    for (std::size_t k = 1; k < spans.size(); ++k)
    {
        const NLibSurface& next = *spans[k];
        if (next.countU != first.countU || next.degreeU != first.degreeU || next.degreeV != p ||
            next.knotsU.size() != first.knotsU.size())
            return false;
        // The points are homogeneous either way: a span whose skin came out with unequal weights (OCCT
        // calls a surface rational as soon as they differ) makes the joined surface rational.
        joined.rational = joined.rational || next.rational;
        for (std::size_t i = 0; i < first.knotsU.size(); ++i)
            if (std::abs(next.knotsU[i] - first.knotsU[i]) > 1e-12)
                return false;
        // The last p + 1 knots of what is joined so far end at the joint; the joint keeps p of them.
        joined.knotsV.pop_back();
        joined.knotsV.insert(joined.knotsV.end(), next.knotsV.begin() + p + 1, next.knotsV.end());
        // The first row of the next span is the last row so far: the same section at the joint.
        joined.points.insert(joined.points.end(), next.points.begin() + 4 * next.countU, next.points.end());
        joined.countV += next.countV - 1;
    }
    return true;
}

// The surface with u and v exchanged and the rail direction (the old v) mapped onto [0, 1].
IwBSplineSurface* AlongTheRail(IwContext& context, const NLibSurface& record)
{
    NLibSurface turned;
    turned.countU = record.countV;
    turned.countV = record.countU;
    turned.degreeU = record.degreeV;
    turned.degreeV = record.degreeU;
    turned.knotsU = record.knotsV;
    turned.knotsV = record.knotsU;
    turned.rational = record.rational;
    turned.points.resize(record.points.size());
    for (long i = 0; i < record.countU; ++i)
        for (long j = 0; j < record.countV; ++j)
            std::copy_n(&record.points[4 * (i + record.countU * j)], 4, &turned.points[4 * (j + turned.countU * i)]);
    const double a = turned.knotsU.front(), b = turned.knotsU.back();
    for (double& knot : turned.knotsU)
        knot = knot == b ? 1.0 : (knot - a) / (b - a);
    return IwBSplineSurface::CreateFromRecord(context, turned);
}
} // namespace

IwProfileSweeper::IwProfileSweeper(double tolerance) : m_tolerance(tolerance) {}

IwProfileSweeper::~IwProfileSweeper() = default;

void IwProfileSweeper::AddProfile(IwSweepProfile* profile)
{
    m_profiles.emplace_back(profile);
}

void IwProfileSweeper::SetRails(IwContext& context, IwBSplineCurve* primary, IwBSplineCurve* secondary)
{
    m_primary.reset();
    m_secondary.reset();
    m_primaryCurve.reset(primary);
    m_secondaryCurve.reset(secondary);
    if (primary)
        m_primary = std::make_unique<IwSweepRail>(context, primary, 0, IwVector3d());
    if (secondary)
        m_secondary = std::make_unique<IwSweepRail>(context, secondary, 0, IwVector3d());
}

IwStatus IwProfileSweeper::SweepProfile(IwContext& context, const std::vector<double>& parameters,
                                        std::vector<IwBSplineCurve*>& sections)
{
    std::vector<double> own;
    for (const auto& profile : m_profiles)
        own.push_back(profile->GetParameter());
    // Each profile transformed to every parameter where it has a say, from either side.
    std::vector<OwnedCurves> answers(m_profiles.size());
    for (std::size_t i = 0; i < m_profiles.size(); ++i)
    {
        answers[i].resize(parameters.size());
        for (int side : {0, 1})
        {
            std::vector<IwBSplineCurve*> out;
            const IwStatus status = SweepProfile(context, *m_profiles[i], parameters, side, out);
            OwnedCurves owned(out.begin(), out.end());
            if (status != IW_SUCCESS)
                return IW_ERR_GENERAL;
            for (std::size_t j = 0; j < owned.size() && j < parameters.size(); ++j)
                if (owned[j] && !answers[i][j])
                    answers[i][j] = std::move(owned[j]);
        }
    }
    OwnedCurves made;
    for (std::size_t j = 0; j < parameters.size(); ++j)
    {
        const std::vector<double> weights = BlendWeights(own, parameters[j]);
        std::vector<const IwBSplineCurve*> curves;
        std::vector<double> used;
        for (std::size_t i = 0; i < weights.size(); ++i)
            if (weights[i] > 0)
            {
                if (!answers[i][j])
                    return IW_ERR_GENERAL;
                curves.push_back(answers[i][j].get());
                used.push_back(weights[i]);
            }
        IwBSplineCurve* section = nullptr;
        if (curves.size() == 1)
            for (std::size_t i = 0; i < weights.size(); ++i)
                if (weights[i] > 0)
                    section = answers[i][j].release();
        if (curves.size() > 1)
            section = BlendCurves(curves, used);
        if (!section)
            return IW_ERR_GENERAL;
        made.emplace_back(section);
    }
    for (auto& section : made)
        sections.push_back(section.release());
    return IW_SUCCESS;
}

IwStatus IwProfileSweeper::SkinSpan(IwContext& context, const std::vector<double>& stations,
                                    NLibWorkspace& workspace, NLibSurface*& record)
{
    record = nullptr;
    const double fitTolerance = (m_tolerance > 0 ? m_tolerance : 1e-3) * 1e-2;
    // Four sections from the start between each two stations: the skin is cubic, and a midpoint test sees
    // into every piece.
    std::vector<double> parameters{stations.front()};
    for (std::size_t i = 0; i + 1 < stations.size(); ++i)
        for (int k = 1; k <= 3; ++k)
            parameters.push_back(k == 3 ? stations[i + 1] : stations[i] + (stations[i + 1] - stations[i]) * k / 3);
    const std::size_t c_MostSections = c_MostSectionsPerSpan * (stations.size() - 1);
    std::unique_ptr<IwBSplineSurface> skinned;
    for (int round = 0;; ++round)
    {
        SetSectionParameters(parameters);
        IwBSplineSurface* made = nullptr;
        const IwStatus status = IwSurfaceSweeper::CreateRailSweep(context, made);
        skinned.reset(made);
        if (status != IW_SUCCESS || !skinned)
            return IW_ERR_GENERAL;
        if (round == c_MostRefinements || parameters.size() >= c_MostSections)
            break;
        std::vector<double> halves;
        for (std::size_t i = 0; i + 1 < parameters.size(); ++i)
            halves.push_back((parameters[i] + parameters[i + 1]) / 2);
        std::vector<IwBSplineCurve*> madeHalves;
        const IwStatus halfStatus = SweepProfile(context, halves, madeHalves);
        const OwnedCurves sections(madeHalves.begin(), madeHalves.end());
        if (halfStatus != IW_SUCCESS || sections.size() != halves.size())
            return IW_ERR_GENERAL;
        // Where the skin deviates, the sections there and next to them are halved: the spacing then changes
        // at most twofold from one interval to the next, which keeps the interpolation from swinging.
        std::vector<bool> halve(halves.size(), false);
        bool deviates = false;
        for (std::size_t i = 0; i < halves.size(); ++i)
            if (Deviation(*skinned, *sections[i], halves[i]) > fitTolerance)
            {
                deviates = true;
                for (std::size_t k = i > 0 ? i - 1 : 0; k <= i + 1 && k < halves.size(); ++k)
                    halve[k] = true;
            }
        if (!deviates)
            break;
        std::vector<double> refined;
        for (std::size_t i = 0; i < halves.size(); ++i)
        {
            refined.push_back(parameters[i]);
            if (halve[i])
                refined.push_back(halves[i]);
        }
        refined.push_back(parameters.back());
        parameters = std::move(refined);
    }
    long countU = 0, countV = 0;
    skinned->GetControlPointCounts(countU, countV);
    record = S_getsur(workspace, countU, countV, skinned->GetDegreeU(), skinned->GetDegreeV(),
                      countU + skinned->GetDegreeU() + 1, countV + skinned->GetDegreeV() + 1);
    return record && U_surcop(*skinned, *record) == 0 ? IW_SUCCESS : IW_ERR_GENERAL;
}

IwStatus IwProfileSweeper::CreateRailSweep(IwContext& context, IwBSplineSurface*& surface)
{
    surface = nullptr;
    const std::vector<double> given = GetSectionParameters();
    if (m_profiles.empty() || !m_primary || given.size() < 2 ||
        std::adjacent_find(given.begin(), given.end(), std::greater_equal<double>()) != given.end())
        return IW_ERR_GENERAL;
    // The sections change smoothly only between the given parameters (where profiles meet their blends) and
    // between the rail's knots where its curvature, and so the turn of the frames, may jump: each such span
    // is skinned alone, and the spans are joined where they meet. A knot the rail runs through with its
    // second derivative is no break (a joint there would leave a crease in the surface's knots, which
    // splits the face for nothing), but the skinning of its span starts from it.
    std::vector<std::pair<double, bool>> stations; // parameter, and whether the skin breaks there
    for (double t : given)
        stations.emplace_back(t, true);
    IwTArray<double> knots;
    IwTArray<IwContinuityType> classes;
    if (IwGetKnotContinuity(*m_primary->GetCurve(), knots, classes) != IW_SUCCESS)
        return IW_ERR_GENERAL;
    for (std::size_t i = 0; i < knots.GetSize(); ++i)
        if (knots[i] > given.front() + 1e-10 && knots[i] < given.back() - 1e-10)
            stations.emplace_back(knots[i], classes[i] < IW_CT_C2);
    std::sort(stations.begin(), stations.end());
    // Of stations within 1e-10, the first stays, breaking the skin where either did.
    std::vector<std::pair<double, bool>> kept;
    for (const auto& [t, breaks] : stations)
        if (!kept.empty() && t - kept.back().first <= 1e-10)
            kept.back().second = kept.back().second || breaks;
        else
            kept.emplace_back(t, breaks);

    Workspace scope;
    NLibWorkspace& workspace = scope.workspace;
    std::vector<NLibSurface*> spans;
    IwStatus status = IW_SUCCESS;
    std::vector<double> span{kept.front().first};
    for (std::size_t i = 1; i < kept.size() && status == IW_SUCCESS; ++i)
    {
        span.push_back(kept[i].first);
        if (!kept[i].second)
            continue;
        NLibSurface* record = nullptr;
        status = SkinSpan(context, span, workspace, record);
        spans.push_back(record);
        span = {kept[i].first};
    }
    SetSectionParameters(given);
    NLibSurface joined;
    if (status != IW_SUCCESS || !JoinAlongV(spans, joined))
        return IW_ERR_GENERAL;
    surface = AlongTheRail(context, joined);
    return surface ? IW_SUCCESS : IW_ERR_GENERAL;
}
