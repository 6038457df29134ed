/*
 * Minimizes the caller's measure by sampling alone, one parameter at a time. FindBracket widens an
 * interval around each start value until the samples dip inside it, with the other parameters held
 * at their start values; Refine then halves the brackets together, and the measure's IsFinished
 * has the last word. Inside the search a periodic parameter may lie outside its curve's own
 * interval, and Wrapped brings it back just before the measure sees it.
 */
#include "objects/CurveIterativeSolve.h"

#include "objects/CurveEvaluation.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double c_PointMove = 0.001;
constexpr int c_StepReductions = 20;
constexpr int c_Samples = 30;
// Eighteen halvings narrow a bracket by 2^18, about 262,000 times, at 60 evaluations per curve and
// pass.
constexpr int c_RefinePasses = 18;
constexpr double c_Widen = 1.2;

struct Bracket
{
    double lo = 0, hi = 0;
    double Mid() const { return 0.5 * (lo + hi); }
};

// Where the search may move one curve's parameter: a periodic curve's parameter runs on across the seam,
// over the period before and the period after its own interval, and is brought back into that interval
// whenever the curve is evaluated, so the search follows the curve the way it runs itself (a circle kept
// in exact form runs by angle, which its B-spline data does not).
struct Domain
{
    IwExtent1d own;
    bool periodic = false;

    IwExtent1d Range() const
    {
        const double period = own.max - own.min;
        return periodic ? IwExtent1d{own.min - period, own.max + period} : own;
    }
    double Wrap(double t) const
    {
        if (!periodic)
            return t;
        const double period = own.max - own.min;
        // fmod keeps the sign of its first operand, so a negative offset needs one period added:
        // on 0 to 10, -3 becomes 7 and 13 becomes 3. The upper end 10 maps to 0.
        const double offset = std::fmod(t - own.min, period);
        return own.min + (offset < 0 ? offset + period : offset);
    }
};

class Search
{
public:
    Search(const std::vector<IwBSplineCurve*>& curves, ICurveIterationFunc& measure) : m_Curves(curves), m_Measure(measure)
    {
        for (const IwBSplineCurve* curve : curves)
            m_Domains.push_back({curve->GetNaturalInterval(), curve->IsPeriodic()});
    }

    // The parameters as the curves take them.
    std::vector<double> Wrapped(std::vector<double> parameters) const
    {
        for (size_t k = 0; k < parameters.size(); ++k)
            parameters[k] = m_Domains[k].Wrap(parameters[k]);
        return parameters;
    }

    // The lowest measure over `c_Samples` even values of parameter k in [lo, hi], the others as given.
    double LowestOver(std::vector<double>& parameters, size_t k, double lo, double hi, bool* interiorMinimum)
    {
        double values[c_Samples];
        for (int j = 0; j < c_Samples; ++j)
        {
            // Parameter k is left at hi afterwards, so a caller that goes on using the list must
            // set it again.
            parameters[k] = lo + (hi - lo) * j / (c_Samples - 1);
            values[j] = m_Measure.Evaluate(m_Curves, Wrapped(parameters));
        }
        if (interiorMinimum)
        {
            *interiorMinimum = false;
            // The comparisons are strict on both sides: a flat stretch or a lowest value at an end
            // does not count, and the bracket goes on widening.
            for (int j = 1; j + 1 < c_Samples && !*interiorMinimum; ++j)
                *interiorMinimum = values[j] < values[j - 1] && values[j] < values[j + 1];
        }
        return *std::min_element(values, values + c_Samples);
    }

    Bracket FindBracket(const std::vector<double>& start, size_t i)
    {
        const IwBSplineCurve* curve = m_Curves[i];
        const Domain& domain = m_Domains[i];
        const IwExtent1d range = domain.Range();
        const auto clamp = [&](double t) { return std::clamp(t, range.min, range.max); };
        const double t = start[i];

        BasePoint3D<double> origin, moved;
        EvaluateCurvePoint(curve, domain.Wrap(t), origin);
        double step = (domain.own.max - domain.own.min) / 100;
        for (int n = 0; n < c_StepReductions; ++n)
        {
            EvaluateCurvePoint(curve, domain.Wrap(clamp(t + step)), moved);
            const double distance = moved.DistanceTo(origin);
            if (distance <= c_PointMove)
                break;
            // Takes the move to shrink about in line with the step: a move of 0.05 divides the
            // step by 50. A move just above the limit still halves it.
            step /= std::max(2.0, distance / c_PointMove);
        }
        const double baseStep = step;
        // Written so that NaN is caught too; without a positive step the widening loop below could
        // not grow.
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
            // From a base step of 1 the half-widths run 1, 2.2, 3.64, so the bracket reaches both
            // ends of a finite range if no dip shows up.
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
                // A tie keeps the upper half. For a bracket of 4 to 8, lows of 0.3 below 6 and 0.5
                // above it leave 4 to 6.
                if (lower < upper)
                    bracket.hi = mid;
                else
                    bracket.lo = mid;
                // Back to the old centre, not the new one, so the remaining curves of this pass
                // see the same values whatever their order.
                parameters[k] = mid;
            }
        }
        for (size_t k = 0; k < brackets.size(); ++k)
            parameters[k] = brackets[k].Mid();
    }

private:
    const std::vector<IwBSplineCurve*>& m_Curves;
    std::vector<Domain> m_Domains;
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
    // The constructor reads from each curve at once, so the null check has to come first.
    Search search(curves, measure);
    std::vector<Bracket> brackets;
    brackets.reserve(curves.size());
    for (size_t i = 0; i < curves.size(); ++i)
        brackets.push_back(search.FindBracket(parameters, i));

    std::vector<double> solved = parameters;
    search.Refine(brackets, solved);
    solved = search.Wrapped(solved);
    if (!measure.IsFinished(curves, solved))
        return false;
    parameters = solved;
    return true;
}
