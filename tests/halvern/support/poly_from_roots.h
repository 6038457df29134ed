// Test polynomials given by their roots: lead * prod (x - r), highest power
// first.
#pragma once

#include <cstddef>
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
