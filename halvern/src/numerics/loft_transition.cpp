/*
 * Computes the coefficients of three cubics joined with continuous second derivatives at 1/3 and
 * 2/3 of [0, 1], and the derivative of a 3x3 matrix product. The spline's linear system does not
 * depend on the end data, so it is inverted once and each call only multiplies by that shared
 * inverse.
 */
#include "numerics/loft_transition.h"

#include "numerics/linalg.h"

#include <mutex>

namespace
{
constexpr int size = 12;

struct spline_inverse
{
    double m[size * size] = {};
    bool ok = false;
};

// Value, slope and second derivative of the cubic with coefficient block at
// column `col` (t^3, t^2, t, 1) at t, as three rows of the system.
void cubic_rows(double* m, int row, int col, double t, double sign)
{
    const double rows[3][4] = {{t * t * t, t * t, t, 1}, {3 * t * t, 2 * t, 1, 0}, {6 * t, 2, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
            m[(row + r) * size + col + k] += sign * rows[r][k];
}

const spline_inverse& inverse()
{
    static spline_inverse inv;
    static std::once_flag once;
    // Concurrent first calls wait here until the matrix is ready. A failed inversion is not
    // retried.
    std::call_once(once,
                   []
                   {
                       double* m = inv.m;
                       cubic_rows(m, 0, 0, 0, 1);
                       cubic_rows(m, 3, 0, 1.0 / 3, 1);
                       // The opposite sign makes each row the left piece minus the right, which
                       // must be 0 at the join.
                       cubic_rows(m, 3, 4, 1.0 / 3, -1);
                       cubic_rows(m, 6, 4, 2.0 / 3, 1);
                       cubic_rows(m, 6, 8, 2.0 / 3, -1);
                       cubic_rows(m, 9, 8, 1, 1);
                       inv.ok = matrix_inverse(m, size) == 0;
                   });
    return inv;
}
} // namespace

bool c2_cubic_spline3_coeffs(double y0, double d0, double e0, double y1, double d1, double e1, double out[12])
{
    const spline_inverse& inv = inverse();
    if (!inv.ok)
        return false;
    // The order matches the rows above: start conditions, six zeros for the joins, end conditions.
    const double rhs[size] = {y0, d0, e0, 0, 0, 0, 0, 0, 0, y1, d1, e1};
    for (int i = 0; i < size; ++i)
    {
        double s = 0;
        for (int j = 0; j < size; ++j)
            s += inv.m[i * size + j] * rhs[j];
        out[i] = s;
    }
    return true;
}

void frame_product_derivs(const double a[18], const double b[18], double out[9])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // Product rule for b times a, entries 9 to 17 holding the derivatives of the first
            // nine.
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += b[9 + 3 * i + k] * a[3 * k + j] + b[3 * i + k] * a[9 + 3 * k + j];
            out[3 * i + j] = s;
        }
}
