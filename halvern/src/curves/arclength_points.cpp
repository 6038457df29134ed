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

// The integral of f over [a, b] by the 15-point Kronrod rule.
double kronrod15(double (*f)(const void*, double), const void* context, double a, double b)
{
    const double m = (a + b) / 2, h = (b - a) / 2;
    double s = centre_weight * f(context, m);
    for (int i = 0; i < 7; ++i)
        s += weights[i] * (f(context, m + h * nodes[i]) + f(context, m - h * nodes[i]));
    return h * s;
}

// The length of seg between a and b; where its speed is unbounded at an
// end (unbounded), in the variable that makes the integrand smooth there.
double length_between(const cedge* seg, bool unbounded, double a, double b)
{
    if (a == b)
        return 0;
    if (!unbounded)
        return kronrod15(arclength_integrand_seg, seg, a, b);
    const seg_subrange range{seg, a, b};
    return (b > a ? 1 : -1) * kronrod15(arclength_integrand_clustered, &range, 0, 1);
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
    bool unbounded; // the speed grows without bound at an end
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
        const double residual = q.s - (q.L_k + length_between(q.seg, q.unbounded, q.tau_k, t));
        if (std::fabs(residual) < q.best_residual)
        {
            q.best_residual = std::fabs(residual);
            q.best_t = t;
        }
        const double speed = std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
        const double dt = residual / speed;
        // An end where the speed is infinite would give a zero step, not a
        // converged one.
        if (!std::isfinite(dt) || !std::isfinite(speed))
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

// Newton's method kept inside the table step [lo, hi] that holds the
// answer, bisecting where a step would leave it: near an end where the
// speed is unbounded the length grows like a square root of t, and plain
// Newton steps overshoot the end.  The length is measured from the step's
// top, L_hi at hi, when hi is such an end: a rule over [t, hi] resolves the
// singularity at its own end, one over [lo, t] not when it lies just past t.
bool bracketed(search& q, double lo, double hi, double L_hi, bool from_top, double tol, double* out)
{
    const double top = hi;
    double t = (lo + hi) / 2;
    for (int step = 0; step < 200; ++step)
    {
        const double length = from_top ? L_hi - length_between(q.seg, true, t, top)
                                        : q.L_k + length_between(q.seg, true, q.tau_k, t);
        const double residual = q.s - length;
        (residual > 0 ? lo : hi) = t;
        double next = t + residual / arclength_integrand_seg(q.seg, t);
        if (!(next > lo && next < hi))
            next = (lo + hi) / 2;
        if (std::fabs(next - t) < tol || hi - lo < tol)
        {
            *out = next;
            return true;
        }
        t = next;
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
    const bool unbounded = seg_speed_unbounded(seg);
    const bool unbounded_end = unbounded && !std::isfinite(arclength_integrand_seg(seg, tau1));
    L[0] = 0;
    for (int i = 0; i < steps; ++i)
        L[size_t(i) + 1] = L[size_t(i)] + length_between(seg, unbounded, tau[size_t(i)], tau[size_t(i) + 1]);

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
        search q{seg, unbounded, s, lo, L[size_t(k)], start, std::numeric_limits<double>::infinity()};
        double t = 0;
        bool found = false;
        if (unbounded && lo < hi)
            found = bracketed(q, lo, hi, L[size_t(k) + 1], k == steps - 1 && unbounded_end, passes[0].tol, &t);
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
