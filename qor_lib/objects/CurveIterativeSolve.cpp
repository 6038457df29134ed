#include "objects/CurveIterativeSolve.h"

#include "kernel/KernelContext.h"
#include "objects/CurveEvaluation.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr double c_PointMove = 0.001;
constexpr int c_StepReductions = 20;
constexpr int c_Samples = 30;
constexpr int c_RefinePasses = 18;
constexpr double c_Widen = 1.2;

struct Bracket
{
    double lo = 0, hi = 0;
    double Mid() const { return 0.5 * (lo + hi); }
};

// The curves the measure sees: periodic curves three periods long, the others as they are.  Owns the
// curves it made.
class WorkingCurves
{
public:
    bool Build(const std::vector<IwBSplineCurve*>& curves)
    {
        for (IwBSplineCurve* curve : curves)
        {
            if (!curve->IsPeriodic())
            {
                m_Curves.push_back(curve);
                continue;
            }
            IwBSplineCurve* tripled = ThreePeriods(curve);
            if (!tripled)
                return false;
            m_Made.emplace_back(tripled);
            m_Curves.push_back(tripled);
        }
        return true;
    }
    const std::vector<IwBSplineCurve*>& Curves() const { return m_Curves; }

private:
    // The curve's clamped B-spline form repeated over three periods, [a − L, b + L] for the interval [a, b]
    // of length L, joined end to start: its parameters are the curve's own, shifted by whole periods.
    static IwBSplineCurve* ThreePeriods(const IwBSplineCurve* curve)
    {
        const IwExtent1d interval = curve->GetNaturalInterval();
        const double period = interval.max - interval.min;
        const long degree = curve->GetDegree();
        const long count = curve->GetControlPointCount();
        if (degree < 1 || count <= degree)
            return nullptr;
        std::vector<double> knots(count + degree + 1), points(4 * count);
        curve->CopyHomogeneousData(knots.data(), points.data());
        if (!(knots[count] > knots[degree]))
            return nullptr;

        // A rational copy's weights are scaled (which keeps its shape) so that its first weight matches the
        // last weight of the copy before, whose end point it shares.
        const double weightRatio = points[4 * (count - 1) + 3] / points[3];
        IwTArray<double> joinedKnots, weights;
        IwTArray<IwPoint3d> joinedPoints;
        for (int copy = 0; copy < 3; ++copy)
        {
            const double weightScale = std::pow(weightRatio, copy);
            // The data's knots mapped onto the copy's period.
            const double start = interval.min + (copy - 1) * period;
            const double scale = period / (knots[count] - knots[degree]);
            // Each copy after the first shares its first control point with the one before, and the joint
            // knot stands degree times, as at a clamped end.
            const long firstKnot = copy == 0 ? 0 : degree + 1;
            const long lastKnot = copy == 2 ? count + degree + 1 : count + degree;
            for (long k = firstKnot; k < lastKnot; ++k)
                joinedKnots.Add(start + (knots[k] - knots[degree]) * scale);
            for (long i = copy == 0 ? 0 : 1; i < count; ++i)
            {
                const double* h = &points[4 * i];
                joinedPoints.Add({h[0] / h[3], h[1] / h[3], h[2] / h[3]});
                weights.Add(h[3] * weightScale);
            }
        }
        if (!curve->IsRational())
            weights.RemoveAll();
        IwBSplineCurve* joined = nullptr;
        if (IwBSplineCurve::CreateFromData(*GetIwContext(), curve->GetDim(), degree, joinedKnots,
                                           joinedPoints, weights, joined) != IW_SUCCESS)
        {
            delete joined;
            return nullptr;
        }
        return joined;
    }

    std::vector<IwBSplineCurve*> m_Curves;
    std::vector<std::unique_ptr<IwBSplineCurve>> m_Made;
};

class Search
{
public:
    Search(const std::vector<IwBSplineCurve*>& curves, ICurveIterationFunc& measure)
        : m_Curves(curves), m_Measure(measure)
    {
    }

    // The lowest measure over `c_Samples` even values of parameter k in [lo, hi], the others as given.
    double LowestOver(std::vector<double>& parameters, size_t k, double lo, double hi, bool* interiorMinimum)
    {
        double values[c_Samples];
        for (int j = 0; j < c_Samples; ++j)
        {
            parameters[k] = lo + (hi - lo) * j / (c_Samples - 1);
            values[j] = m_Measure.Evaluate(m_Curves, parameters);
        }
        if (interiorMinimum)
        {
            *interiorMinimum = false;
            for (int j = 1; j + 1 < c_Samples && !*interiorMinimum; ++j)
                *interiorMinimum = values[j] < values[j - 1] && values[j] < values[j + 1];
        }
        return *std::min_element(values, values + c_Samples);
    }

    Bracket FindBracket(const IwBSplineCurve* own, const std::vector<double>& start, size_t i)
    {
        const IwBSplineCurve* working = m_Curves[i];
        const IwExtent1d ownInterval = own->GetNaturalInterval();
        const IwExtent1d range = working->GetNaturalInterval();
        const auto clamp = [&](double t) { return std::clamp(t, range.min, range.max); };
        const double t = start[i];

        BasePoint3D<double> origin, moved;
        EvaluateCurvePoint(own, t, origin);
        double step = (ownInterval.max - ownInterval.min) / 100;
        for (int n = 0; n < c_StepReductions; ++n)
        {
            EvaluateCurvePoint(working, clamp(t + step), moved);
            const double distance = moved.DistanceTo(origin);
            if (distance <= c_PointMove)
                break;
            step /= std::max(2.0, distance / c_PointMove);
        }
        const double baseStep = step;
        if (!(baseStep > 0))
            return {clamp(t), clamp(t)};

        std::vector<double> parameters = start;
        while (true)
        {
            const Bracket bracket{clamp(t - step), clamp(t + step)};
            bool interiorMinimum = false;
            LowestOver(parameters, i, bracket.lo, bracket.hi, &interiorMinimum);
            if (interiorMinimum || (bracket.lo <= range.min && bracket.hi >= range.max))
                return bracket;
            step = c_Widen * step + baseStep;
        }
    }

    void Refine(std::vector<Bracket>& brackets, std::vector<double>& parameters)
    {
        for (int pass = 0; pass < c_RefinePasses; ++pass)
        {
            for (size_t k = 0; k < brackets.size(); ++k)
                parameters[k] = brackets[k].Mid();
            for (size_t k = 0; k < brackets.size(); ++k)
            {
                Bracket& bracket = brackets[k];
                const double mid = bracket.Mid();
                const double lower = LowestOver(parameters, k, bracket.lo, mid, nullptr);
                const double upper = LowestOver(parameters, k, mid, bracket.hi, nullptr);
                if (lower < upper)
                    bracket.hi = mid;
                else
                    bracket.lo = mid;
                parameters[k] = mid;
            }
        }
        for (size_t k = 0; k < brackets.size(); ++k)
            parameters[k] = brackets[k].Mid();
    }

private:
    const std::vector<IwBSplineCurve*>& m_Curves;
    ICurveIterationFunc& m_Measure;
};
} // namespace

bool IterativeCurveSolve(const std::vector<IwBSplineCurve*>& curves, std::vector<double>& parameters,
                         ICurveIterationFunc& measure)
{
    if (curves.empty() || curves.size() != parameters.size() ||
        std::find(curves.begin(), curves.end(), nullptr) != curves.end() ||
        !std::all_of(parameters.begin(), parameters.end(), [](double t) { return std::isfinite(t); }))
        return false;
    WorkingCurves working;
    if (!working.Build(curves))
        return false;

    Search search(working.Curves(), measure);
    std::vector<Bracket> brackets;
    brackets.reserve(curves.size());
    for (size_t i = 0; i < curves.size(); ++i)
        brackets.push_back(search.FindBracket(curves[i], parameters, i));

    std::vector<double> solved = parameters;
    search.Refine(brackets, solved);
    if (!measure.IsFinished(working.Curves(), solved))
        return false;
    parameters = solved;
    return true;
}
