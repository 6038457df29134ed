// Test polynomials given by their roots: lead * prod (x - r), highest power
// first.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

inline std::vector<double> from_roots(const std::vector<double>& roots, double lead = 1.0)
{
    std::vector<double> c = {lead};
    for (double r : roots)
    {
        std::vector<double> next(c.size() + 1, 0.0);
        for (size_t i = 0; i < c.size(); ++i)
        {
            next[i] += c[i];
            next[i + 1] -= r * c[i];
        }
        c = next;
    }
    return c;
}

// n roots drawn from pick, rounded to 1e-3 and more than spacing apart.
inline std::vector<double> distinct_random_roots(std::mt19937& rng, std::uniform_real_distribution<double>& pick,
                                                 int n, double spacing)
{
    std::vector<double> distinct;
    while (static_cast<int>(distinct.size()) < n)
    {
        const double r = std::round(pick(rng) * 1000) / 1000;
        bool far = true;
        for (double d : distinct)
            far = far && std::fabs(d - r) > spacing;
        if (far)
            distinct.push_back(r);
    }
    return distinct;
}
