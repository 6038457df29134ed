/*
 * Builds one clamped knot sequence in the constructor and then only reads it. The distinct knots
 * drive the span-by-span integrals, the samples and the arrays handed to a surface or curve, while
 * the flat copy serves the evaluation. Both must describe the same sequence, since the count of
 * functions is derived from it.
 */
#include "platform/kernel/IwBlendCornerBasis.h"

#include <BSplCLib.hxx>
#include <math.hxx>
#include <math_Vector.hxx>

#include <algorithm>
#include <cmath>

IwCornerBasis::IwCornerBasis(int degree, double finest, const std::vector<double>& fine, double coarsest)
    : m_degree(degree)
{
    m_knots.push_back(0);
    // The finest length must be above zero, as doubling zero never reaches 0.5. With 0.1 the knots
    // become 0, 0.1, 0.2, 0.4, 0.5, 1; the margin stops a value rounded to just under 0.5 from
    // doubling that knot.
    for (double knot = finest; knot < 0.5 - 1e-12; knot *= 2)
        m_knots.push_back(knot);
    m_knots.push_back(0.5);
    m_knots.push_back(1);
    for (const double at : fine)
    {
        // A parameter on a knot takes the span to its right; one outside [0, 1) has none and is
        // skipped.
        const auto above = std::upper_bound(m_knots.begin(), m_knots.end(), at);
        if (above == m_knots.begin() || above == m_knots.end())
            continue;
        const double span = *above - *(above - 1);
        std::vector<double> added{at};
        for (double step = finest; step < span / 2; step *= 2)
            added.insert(added.end(), {at - step, at + step});
        // With finest 0.0625, a parameter 0.75 between knots 0.5 and 1 adds itself and the points
        // 0.0625 and 0.125 to either side. Candidates nearer than half of finest to a knot are
        // dropped, which prevents sliver spans.
        for (const double knot : added)
            if (knot > 0 && knot < 1 &&
                std::none_of(m_knots.begin(), m_knots.end(), [&](double k) { return std::abs(k - knot) < finest / 2; }))
                m_knots.insert(std::upper_bound(m_knots.begin(), m_knots.end(), knot), knot);
    }
    for (std::size_t span = 0; span + 1 < m_knots.size(); ++span)
    {
        const double a = m_knots[span], b = m_knots[span + 1];
        // A span of 0.5 with coarsest 0.2 is cut in three; the 1e-9 keeps rounding from adding a
        // part to an exact multiple.
        const int parts = static_cast<int>(std::ceil((b - a) / coarsest - 1e-9));
        for (int m = 1; m < parts; ++m)
            m_knots.insert(m_knots.begin() + static_cast<std::ptrdiff_t>(span + m), a + (b - a) * m / parts);
        // Steps over the parts just made, on to the next uncut span.
        span += std::max(parts - 1, 0);
    }
    const int interior = static_cast<int>(m_knots.size()) - 2;
    m_count = degree + 1 + interior;
    m_flat = TColStd_Array1OfReal(1, m_count + degree + 1);
    int at = 1;
    for (std::size_t i = 0; i < m_knots.size(); ++i)
        for (int m = 0; m < (i == 0 || i + 1 == m_knots.size() ? degree + 1 : 1); ++m)
            m_flat(at++) = m_knots[i];
}

std::vector<std::vector<double>> IwCornerBasis::At(double t, int order) const
{
    std::vector<std::vector<double>> values(order + 1, std::vector<double>(m_count, 0.0));
    math_Matrix basis(1, order + 1, 1, m_degree + 1, 0.0);
    int first = 0;
    // The kernel returns only the degree + 1 functions that can be nonzero at t, with a 1-based
    // first index; the others keep their zeros.
    BSplCLib::EvalBsplineBasis(order, m_degree + 1, m_flat, t, first, basis);
    for (int d = 0; d <= order; ++d)
        for (int i = 0; i <= m_degree; ++i)
            if (first - 1 + i < m_count)
                values[d][first - 1 + i] = basis(d + 1, i + 1);
    return values;
}

math_Matrix IwCornerBasis::Gram(int order) const
{
    // Gauss-Legendre on each span, exact for the products' degree.
    const int points = m_degree + 1;
    // Degree + 1 points integrate polynomials up to degree 2 * degree + 1 exactly, and the
    // products reach at most 2 * degree within a span.
    math_Vector x(1, points), w(1, points);
    math::GaussPoints(points, x);
    math::GaussWeights(points, w);
    math_Matrix gram(1, m_count, 1, m_count, 0.0);
    for (std::size_t span = 0; span + 1 < m_knots.size(); ++span)
    {
        const double a = m_knots[span], b = m_knots[span + 1];
        for (int q = 1; q <= points; ++q)
        {
            const std::vector<double> d = At(0.5 * (a + b) + 0.5 * (b - a) * x(q), order)[order];
            const double weight = 0.5 * (b - a) * w(q);
            for (int i = 0; i < m_count; ++i)
                if (d[i] != 0)
                    for (int j = 0; j < m_count; ++j)
                        gram(i + 1, j + 1) += weight * d[i] * d[j];
        }
    }
    return gram;
}

std::vector<double> IwCornerBasis::Samples(int perSpan) const
{
    std::vector<double> samples{0};
    // Each span adds its end but not its start, so shared knots appear once: five spans with three
    // inside each give 21 samples.
    for (std::size_t span = 0; span + 1 < m_knots.size(); ++span)
        for (int m = 1; m <= perSpan + 1; ++m)
            samples.push_back(m_knots[span] + (m_knots[span + 1] - m_knots[span]) * m / (perSpan + 1));
    return samples;
}

TColStd_Array1OfReal IwCornerBasis::Knots() const
{
    TColStd_Array1OfReal knots(1, static_cast<int>(m_knots.size()));
    for (std::size_t i = 0; i < m_knots.size(); ++i)
        knots(static_cast<int>(i) + 1) = m_knots[i];
    return knots;
}

TColStd_Array1OfInteger IwCornerBasis::Multiplicities() const
{
    TColStd_Array1OfInteger multiplicities(1, static_cast<int>(m_knots.size()));
    multiplicities.Init(1);
    multiplicities(1) = multiplicities(static_cast<int>(m_knots.size())) = m_degree + 1;
    return multiplicities;
}
