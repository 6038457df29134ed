#include "curves/arclength_points.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_tangent.h"
#include "runtime/diag.h"
#include "runtime/lib_array.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double nodes[7] = {0.9914553711208126, 0.9491079123427585, 0.8648644233597691, 0.7415311855993945,
                             0.5860872354676911, 0.4058451513773972, 0.20778495500789848};
constexpr double weights[7] = {0.022935322010529224, 0.06309209262997856, 0.10479001032225019,
                               0.14065325971552592,  0.1690047266392679,  0.19035057806478542,
                               0.20443294007529889};
constexpr double centre_weight = 0.20948214108472782;

// The length of seg between a and b by the 15-point Kronrod rule.
double kronrod15(const cedge* seg, double a, double b)
{
    if (a == b)
        return 0;
    const double m = (a + b) / 2, h = (b - a) / 2;
    double s = centre_weight * arclength_integrand_seg(seg, m);
    for (int i = 0; i < 7; ++i)
        s += weights[i] * (arclength_integrand_seg(seg, m + h * nodes[i]) +
                           arclength_integrand_seg(seg, m - h * nodes[i]));
    return h * s;
}

// The nodes of the length table over [a, b]: m equal steps, also cut at
// every point where the speed is not smooth; their count, and the nodes in
// tau when it is given.
int table_steps(const cedge* seg, double a, double b, int m, double* tau)
{
    const double h = (b - a) / m;
    if (!(a < b))
    {
        // An empty or reversed range: the equal steps alone.
        for (int i = 0; tau && i <= m; ++i)
            tau[i] = a + i * h;
        return m;
    }
    int steps = 0;
    double t = a;
    if (tau)
        tau[0] = a;
    for (int i = 1; i <= m; ++i)
    {
        const double grid = i == m ? b : a + i * h;
        while (t < grid)
        {
            t = seg_smooth_until(seg, t, grid);
            ++steps;
            if (tau)
                tau[steps] = t;
        }
    }
    return steps;
}

struct pass
{
    int guesses;
    double tol;
};
constexpr pass passes[2] = {{3, 1e-13}, {11, 1e-9}};

struct search
{
    const cedge* seg;
    double s, tau_k, L_k;
    double best_t, best_residual;
};

// Newton's method on length(t) = s from t; true when a step fell below tol.
bool newton(search& q, double t, double tol, double* out)
{
    for (int step = 0; step < 10; ++step)
    {
        cedge_point_rec pos{};
        cedge_seg_point(pos.p, q.seg, t);
        pos.t = t;
        pos.deriv_flag = 1;
        double T[3];
        cedge_tangent(T, q.seg, pos);
        const double residual = q.s - (q.L_k + kronrod15(q.seg, q.tau_k, t));
        if (std::fabs(residual) < q.best_residual)
        {
            q.best_residual = std::fabs(residual);
            q.best_t = t;
        }
        const double dt = residual / std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
        if (!std::isfinite(dt))
            return false;
        t += dt;
        if (std::fabs(dt) < tol)
        {
            *out = t;
            return true;
        }
    }
    return false;
}
} // namespace

void compute_pts_at_arclength_values_smallN(cedge* seg, const double* values, int n, cedge_point_rec* out)
{
    cedge_seg_arclength(seg);
    // A length taken from a cache without its panel count still needs panels.
    const int m = seg->arclen_panels >= 1 ? seg->arclen_panels : 2;
    const bool ranged = seg->t_start != seg->t_end;
    const double tau0 = ranged ? seg->t_start : 0, tau1 = ranged ? seg->t_end : 1;
    // m equal steps, each also cut where the speed is not smooth.
    const int steps = table_steps(seg, tau0, tau1, m, nullptr);
    lib_array<double> tau, L;
    if (!tau.resize(size_t(steps) + 1) || !L.resize(size_t(steps) + 1))
    {
        for (int j = 0; j < n; ++j)
            out[j] = cedge_point_rec{{std::numeric_limits<double>::infinity(), 0, 0}, values[j], 0, 0, 0};
        return;
    }
    table_steps(seg, tau0, tau1, m, tau.data());
    L[0] = 0;
    for (int i = 0; i < steps; ++i)
        L[size_t(i) + 1] = L[size_t(i)] + kronrod15(seg, tau[size_t(i)], tau[size_t(i) + 1]);

    int k = 0;
    for (int j = 0; j < n; ++j)
    {
        const double s = values[j];
        for (int i = k; i < steps; ++i)
            if (L[size_t(i) + 1] >= s)
            {
                k = i;
                break;
            }
        const double lo = tau[size_t(k)], hi = tau[size_t(k) + 1];
        const bool from_top = L[size_t(k) + 1] - s < s - L[size_t(k)];
        const double start = from_top ? hi : lo, span = from_top ? lo - hi : hi - lo;
        search q{seg, s, lo, L[size_t(k)], start, std::numeric_limits<double>::infinity()};
        double t = 0;
        bool found = false;
        for (int p = 0; p < 2 && !found; ++p)
        {
            for (int g = 0; g < passes[p].guesses && !found; ++g)
                found = newton(q, start + g * span / (passes[p].guesses - 1), passes[p].tol, &t);
            if (found)
                break;
            if (p == 0 && log_level != 0)
                print_info(
                    "compute_pts_at_arclength_values_smallN(): didn't converge using %d initial guesses\n",
                    3);
            if (p == 1)
                print_warning(
                    "compute_pts_at_arclength_values_smallN(): didn't converge using %d initial guesses\n",
                    11);
        }
        if (!found)
            t = q.best_t;
        if (std::fabs(t) < 1e-12)
            t = 0;
        else if (std::fabs(t - 1) < 1e-12)
            t = 1;
        out[j] = cedge_point_rec{};
        cedge_seg_point(out[j].p, seg, t);
        out[j].spare = s;
        out[j].t = t;
    }
}
