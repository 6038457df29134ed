/*
 * Inverts, transposes and solves small row-major matrices, and finds the eigenvectors of symmetric
 * 3x3 ones, on which the plane fit rests. The eigenproblem runs in stages: sym3_eigen forms the
 * characteristic cubic, characteristic_roots solves it in closed form and polishes the roots, and
 * null_vector or perpendicular supplies the axes. best_fit_plane passes in the scatter matrix of
 * its points and takes the last row as the normal, so it depends on the eigenvalues coming out in
 * descending order. The functions share no state, and scratch memory is released before they
 * return.
 */
#include "numerics/linalg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "curves/small_solvers.h"
#include "numerics/lapack.h"
#include "numerics/poly_roots.h"
#include "runtime/alloc.h"

namespace
{

constexpr double kCubicResidual = 4.440892098500626e-16; // 2^-51

double cubic(const double a[4], double x)
{
    return ((a[3] * x + a[2]) * x + a[1]) * x + a[0];
}

double cubic_deriv(const double a[4], double x)
{
    return (3 * a[3] * x + 2 * a[2]) * x + a[1];
}

// At most two Newton steps; the result replaces x only when it lowers the
// residual.
double polish_cubic_root(const double a[4], double x)
{
    const double f0 = cubic(a, x);
    double y = x;
    double f = f0;
    for (int step = 0; step < 2 && !(std::fabs(f) < kCubicResidual); ++step)
    {
        y -= f / cubic_deriv(a, y);
        f = cubic(a, y);
    }
    // A zero derivative, as at a double root, makes the step infinite or NaN; this comparison then
    // fails and the original x is kept.
    return std::fabs(f) < std::fabs(f0) ? y : x;
}

// Roots of -x^3 + c2 x^2 + c1 x + c0, largest first; those not found stay 0.
void characteristic_roots(double c2, double c1, double c0, double roots[3])
{
    // Dividing all coefficients by the largest leaves the roots as they are and bounds the
    // products formed below. Starting at 1 means small coefficients are never scaled up.
    double h = 1.0;
    for (double c : {c2, c1, c0})
        if (std::isfinite(c))
            h = std::max(h, std::fabs(c));
    const double a[4] = {c0 / h, c1 / h, c2 / h, -1.0 / h};
    roots[0] = roots[1] = roots[2] = 0.0;
    if (1.0 / h < 1e-13)
    {
        // Huge entries: the cubic term is negligible.
        if (std::fabs(a[2]) >= 1e-13)
            solve_quadratic(roots, a[2], a[1], a[0]);
        else if (std::fabs(a[1]) >= 1e-13)
            roots[0] = -a[0] / a[1];
        std::sort(roots, roots + 3, [](double x, double y) { return x > y; });
        return;
    }
    // Substituting x = s + t removes the square term and leaves t^3 + p t + q = 0. Eigenvalues 3,
    // 2, 1 give c2 = 6, c1 = -11, c0 = 6, so s = 2, p = -1, q = 0, amp = 0.577, phi = pi/2 and
    // roots 2 + 1, 2 + 0, 2 - 1.
    const double s = -a[2] / (3 * a[3]);
    const double p = (3 * a[3] * a[1] - a[2] * a[2]) / (3 * a[3] * a[3]);
    const double q = (2 * a[2] * a[2] * a[2] - 9 * a[3] * a[2] * a[1] + 27 * a[3] * a[3] * a[0]) /
                     (27 * a[3] * a[3] * a[3]);
    const double amp = -p / 3 < 0.0 ? 0.0 : std::sqrt(-p / 3);
    // For a triple root p and amp are 0 and the quotient is NaN. fmin and fmax discard a NaN
    // operand, so phi becomes 0 and all three roots equal s.
    const double phi = std::acos(std::fmax(-1.0, std::fmin(1.0, 3 * q / (2 * p * amp))));
    // With phi in [0, pi] the offsets from s, in units of 2 amp, lie in [0.5, 1], [-0.5, 0.5] and
    // [-1, -0.5], which gives the descending order without a sort.
    roots[0] = s + 2 * amp * std::cos(phi / 3);
    roots[1] = s + 2 * amp * std::cos((phi + 4 * M_PI) / 3);
    roots[2] = s - 2 * amp * std::cos((M_PI - phi) / 3);
    for (int i = 0; i < 3; ++i)
        roots[i] = polish_cubic_root(a, roots[i]);
}

// A unit null vector of B = A - x I: among the 2x2 minors of B the one with
// the largest determinant fixes the component it leaves out at 1.
point3 null_vector(const double a[9], double x)
{
    double b[9];
    std::memcpy(b, a, sizeof b);
    for (int i = 0; i < 3; ++i)
        b[4 * i] -= x;
    int best_row = -1;
    int best_col = 0;
    // Below any absolute determinant, so even a zero minor is accepted. If all are NaN, best_row
    // stays -1 and the index choices after the loop still pick valid rows 0 and 2.
    double best = -1.0;
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
        {
            const int r0 = row == 0 ? 1 : 0, r1 = row == 2 ? 1 : 2;
            const int c0 = col == 0 ? 1 : 0, c1 = col == 2 ? 1 : 2;
            const double det = std::fabs(b[3 * r0 + c0] * b[3 * r1 + c1] - b[3 * r0 + c1] * b[3 * r1 + c0]);
            if (det > best)
            {
                best = det;
                best_row = row;
                best_col = col;
            }
        }
    const int r0 = best_row == 0 ? 1 : 0, r1 = best_row == 2 ? 1 : 2;
    const int c0 = best_col == 0 ? 1 : 0, c1 = best_col == 2 ? 1 : 2;
    double m[4] = {b[3 * r0 + c0], b[3 * r0 + c1], b[3 * r1 + c0], b[3 * r1 + c1]};
    // The column fixed at 1 moves to the right-hand side. For diag(3, 2, 1) and x = 3, B is
    // diag(0, -1, -2); the minor without row 0 and column 0 wins with 2, and the result is (1, 0,
    // 0).
    double rhs[2] = {-b[3 * r0 + best_col], -b[3 * r1 + best_col]};
    double sol[2];
    solve2x2(m, rhs, sol, 1e-15);
    double v[3];
    v[best_col] = 1.0;
    v[c0] = sol[0];
    v[c1] = sol[1];
    return point3_normalize({v[0], v[1], v[2]});
}

// A unit vector perpendicular to the unit vector a.
point3 perpendicular(point3 a)
{
    // The helper axis must not be nearly parallel to a, or the cross product would lose its
    // direction to rounding; with this switch its length stays above 0.43.
    const point3 u = std::fabs(a.x) < 0.9 ? point3{1.0, 0.0, 0.0} : point3{0.0, 1.0, 0.0};
    return point3_normalize(point3_cross(a, u));
}

} // namespace

int matrix_inverse(double* a, int n)
{
    if (n < 1)
        return 1;
    const std::size_t cells = static_cast<std::size_t>(n) * n;
    for (std::size_t i = 0; i < cells; ++i)
        if (!std::isfinite(a[i]))
            return 1;
    int* pivots = static_cast<int*>(lib_malloc(n * sizeof(int)));
    double query = 0.0;
    // An lwork of -1 asks dgetri only for its preferred workspace size, returned in query; the
    // matrix is not touched.
    int lwork = -1;
    int info = 0;
    dgetri_(&n, a, &n, pivots, &query, &lwork, &info);
    lwork = std::max(n, static_cast<int>(query));
    double* work = static_cast<double*>(lib_malloc(lwork * sizeof(double)));
    // Stays 1 when an allocation fails, so the caller sees an error and an unchanged block.
    int status = 1;
    if (pivots && work)
    {
        // The row-major block reads as the transpose in column-major order;
        // the inverse of the transpose is the transpose of the inverse.
        dgetrf_(&n, &n, a, &n, pivots, &info);
        if (info == 0)
            dgetri_(&n, a, &n, pivots, work, &lwork, &info);
        status = info;
        // A matrix this close to singular has no inverse in double.
        for (std::size_t i = 0; status == 0 && i < cells; ++i)
            if (!std::isfinite(a[i]))
                status = 1;
    }
    lib_free(pivots);
    lib_free(work);
    return status;
}

void matrix_transpose(double* a, int n, int m)
{
    if (n == m)
    {
        // Starting j past the diagonal swaps each pair once; a full sweep would swap everything
        // back.
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                std::swap(a[i * n + j], a[j * n + i]);
        return;
    }
    const std::size_t count = static_cast<std::size_t>(n) * m;
    double* copy = static_cast<double*>(lib_malloc(count * sizeof(double)));
    if (!copy)
        return;
    std::memcpy(copy, a, count * sizeof(double));
    // With n = 3 and m = 2, the element at row 1, column 0 moves from index 3 to index 1.
    for (int row = 0; row < m; ++row)
        for (int col = 0; col < n; ++col)
            a[col * m + row] = copy[row * n + col];
    lib_free(copy);
}

void matrix_identity(double* a, int n)
{
    if (n < 1)
        return;
    std::memset(a, 0, static_cast<std::size_t>(n) * n * sizeof(double));
    for (int i = 0; i < n; ++i)
        a[i * n + i] = 1.0;
}

int matrix_gauss_solve(const double* a, double* b, int n)
{
    if (n < 1)
        return 0;
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    double* w = static_cast<double*>(lib_malloc((nn + n) * sizeof(double)));
    if (!w)
        return -1;
    // One allocation holds the matrix copy followed by the right-hand side, so a single free
    // releases both.
    double* x = w + nn;
    std::memcpy(w, a, nn * sizeof(double));
    std::memcpy(x, b, n * sizeof(double));
    int status = 0;
    for (int i = 0; i < n && status == 0; ++i)
    {
        // Taking the largest entry of the column keeps the multipliers at most 1 in magnitude,
        // which limits the growth of rounding errors.
        int pivot = i;
        for (int k = i + 1; k < n; ++k)
            if (std::fabs(w[k * n + i]) > std::fabs(w[pivot * n + i]))
                pivot = k;
        const double p = w[pivot * n + i];
        if (p == 0.0 || !std::isfinite(p))
        {
            status = 1;
            break;
        }
        if (pivot != i)
        {
            std::swap_ranges(w + i * n, w + (i + 1) * n, w + pivot * n);
            std::swap(x[i], x[pivot]);
        }
        const double inv = 1.0 / p;
        for (int j = i; j < n; ++j)
            w[i * n + j] *= inv;
        x[i] *= inv;
        for (int l = i + 1; l < n; ++l)
        {
            const double f = w[l * n + i];
            if (f == 0.0)
                continue;
            for (int j = i; j < n; ++j)
                w[l * n + j] -= f * w[i * n + j];
            x[l] -= f * x[i];
        }
    }
    if (status == 0)
    {
        // Back substitution from the last row up. For rows (0, 2), (1, 1) and b = (4, 3), the row
        // swap and scaling leave x = (3, 2); then x[1] = 2 is subtracted from x[0], giving (1, 2).
        for (int k = n - 1; k >= 0; --k)
        {
            x[k] /= w[k * n + k];
            for (int l = 0; l < k; ++l)
                x[l] -= w[l * n + k] * x[k];
        }
        for (int k = 0; k < n; ++k)
            if (!std::isfinite(x[k]))
                status = 1;
        if (status == 0)
            std::memcpy(b, x, n * sizeof(double));
    }
    lib_free(w);
    return status;
}

void sym3_eigen(double values[3], double m[9])
{
    // Only the upper triangle is read; the lower one is taken to mirror it.
    const double a11 = m[0], a12 = m[1], a13 = m[2], a22 = m[4], a23 = m[5], a33 = m[8];
    const double c2 = a11 + a22 + a33;
    const double c1 = a12 * a12 + a13 * a13 + a23 * a23 - a11 * a22 - a11 * a33 - a22 * a33;
    const double c0 =
        a11 * (a22 * a33 - a23 * a23) - a12 * (a12 * a33 - a23 * a13) + a13 * (a12 * a23 - a22 * a13);
    characteristic_roots(c2, c1, c0, values);

    // The minors give the eigenvector of a simple eigenvalue.  Those of a
    // repeated one span its eigenspace, and any orthonormal basis of that
    // serves: the orthogonal complement of the simple eigenvector, or the
    // coordinate axes when all three coincide.
    const double a[9] = {a11, a12, a13, a12, a22, a23, a13, a23, a33};
    const double scale = std::max({std::fabs(values[0]), std::fabs(values[2]), 1e-300});
    // An eigenvalue counts as simple when its gap to each neighbour exceeds 1e-9 of the largest
    // magnitude. Values 2, 2, 1 mark only the last as simple.
    const bool simple[3] = {values[0] - values[1] > 1e-9 * scale,
                            values[0] - values[1] > 1e-9 * scale && values[1] - values[2] > 1e-9 * scale,
                            values[1] - values[2] > 1e-9 * scale};
    point3 axes[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    int single = -1;
    for (int i = 0; i < 3; ++i)
        if (simple[i])
        {
            const point3 v = null_vector(a, values[i]);
            if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && point3_norm(v) > 0.5)
            {
                axes[i] = v;
                single = i;
            }
        }
    if (!simple[1] && single >= 0)
    {
        // Without a simple middle value at most one end is simple, so single is unambiguous. The
        // indices sum to 3: single = 2 and first = 0 leave 1 for the cross product.
        const int first = single == 0 ? 1 : 0;
        axes[first] = perpendicular(axes[single]);
        axes[3 - single - first] = point3_cross(axes[single], axes[first]);
    }
    for (int i = 0; i < 3; ++i)
    {
        m[3 * i] = axes[i].x;
        m[3 * i + 1] = axes[i].y;
        m[3 * i + 2] = axes[i].z;
    }
}

plane3* best_fit_plane(plane3* out, const point3* pts, int n)
{
    point3 c = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i)
        c = point3_add(c, pts[i]);
    // Needs n of at least 1. Centring first makes the scatter independent of where the points lie.
    c = point3_scale(1.0 / n, c);
    double s[9] = {};
    for (int i = 0; i < n; ++i)
    {
        const point3 d = point3_sub(pts[i], c);
        const double v[3] = {d.x, d.y, d.z};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                s[3 * r + k] += v[r] * v[k];
    }
    double values[3];
    sym3_eigen(values, s);
    // Row 2 belongs to the smallest eigenvalue. Points (0, 0, 5), (1, 0, 5), (0, 1, 5) give n =
    // (0, 0, 1) and d = -5; a single point also gets the z axis.
    out->n = {s[6], s[7], s[8]};
    out->d = -point3_dot(out->n, c);
    return out;
}
