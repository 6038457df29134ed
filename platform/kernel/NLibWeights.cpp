#include "platform/kernel/NLib.h"

#include <cmath>

// A Möbius substitution t = c·s / (1 − s + c·s) of the normalised parameter keeps
// the curve and its control points, moves the knots to s = t / (t + c·(1 − t))
// and multiplies weight i by the product over its knots t(i+1) … t(i+p) of
// c / (t + c·(1 − t)). On a clamped curve the first weight keeps its value and
// the last is multiplied by c^p; a common factor then sets both.
int N_gprsew(NLibCurve& curve, double start, double end, double startWeight, double endWeight)
{
    const long p = curve.degree;
    const long n = curve.controlCount - 1;
    const double length = end - start;
    const double w0 = curve.points[3];
    const double wn = curve.points[4 * n + 3];
    if (!(length > 0) || !(startWeight > 0) || !(endWeight > 0) || !(w0 > 0) || !(wn > 0))
        return 1;
    const double c = std::pow(endWeight * w0 / (startWeight * wn), 1.0 / static_cast<double>(p));
    if (!std::isfinite(c) || !(c > 0))
        return 1;
    std::vector<double> t(curve.knots.size());
    for (std::size_t i = 0; i < t.size(); ++i)
    {
        t[i] = (curve.knots[i] - start) / length;
        if (!(t[i] + c * (1 - t[i]) > 0))
            return 1;
    }
    NLibCurve result = curve;
    const double scale = startWeight / w0;
    for (long i = 0; i <= n; ++i)
    {
        double factor = scale;
        for (long k = 1; k <= p; ++k)
            factor *= c / (t[i + k] + c * (1 - t[i + k]));
        for (int coordinate = 0; coordinate < 4; ++coordinate)
            result.points[4 * i + coordinate] *= factor;
    }
    for (std::size_t i = 0; i < t.size(); ++i)
        result.knots[i] = start + length * t[i] / (t[i] + c * (1 - t[i]));
    result.rational = true;
    curve = std::move(result);
    return 0;
}

int N_gprcew(NLibCurve& curve, double start, double end, double weight)
{
    return N_gprsew(curve, start, end, weight, weight);
}
