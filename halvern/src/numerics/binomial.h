// Binomial coefficients for the small degrees of curve and surface patches.
#pragma once

// n over k as a double; 0 outside 0 <= k <= n.
constexpr double binomial(int n, int k)
{
    if (k < 0 || k > n)
        return 0.0;
    double c = 1.0;
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}
