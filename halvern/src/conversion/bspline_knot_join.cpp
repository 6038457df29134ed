#include "conversion/bspline_knot_join.h"

#include "runtime/alloc.h"

#include <cstring>

namespace
{
// Control point (i, j) of a net of nu columns.
double* point(double (*ctrl)[4], int nu, int i, int j)
{
    return ctrl[size_t(i) + size_t(nu) * size_t(j)];
}

bool rows_coincide(const iges_bspline_sfc* s, bool along_u, int a, double tol)
{
    const int nu = s->K1 + 1, n = along_u ? s->K2 + 1 : s->K1 + 1;
    for (int k = 0; k < n; ++k)
    {
        const double* p = along_u ? point(s->ctrl, nu, a - 1, k) : point(s->ctrl, nu, k, a - 1);
        const double* q = along_u ? point(s->ctrl, nu, a, k) : point(s->ctrl, nu, k, a);
        const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
        if (dx * dx + dy * dy + dz * dz > tol * tol || p[3] != q[3])
            return false;
    }
    return true;
}

// Joins the knots of one direction in one pass: the flat index of each
// dropped knot also names the control line dropped.
int join_direction(iges_bspline_sfc* s, bool along_u, double tol)
{
    double* knots = along_u ? s->S : s->T;
    int& K = along_u ? s->K1 : s->K2;
    const int M = along_u ? s->M1 : s->M2;
    const int nu = s->K1 + 1, nv = s->K2 + 1, n = K + 1;
    auto drop = static_cast<unsigned char*>(lib_calloc(size_t(n), 1));
    if (!drop)
        return -1;
    int dropped = 0;
    for (int a = M + 1; a + M <= K; ++a)
        // A run of M + 1 equal knots from flat index a, strictly inside.
        if (knots[a] == knots[a + M] && knots[a - 1] != knots[a] && knots[a + M + 1] != knots[a] &&
            rows_coincide(s, along_u, a, tol))
        {
            drop[a] = 1;
            ++dropped;
        }
    if (dropped == 0)
    {
        lib_free(drop);
        return 0;
    }
    // Compacted in place: every point moves to an index no larger than its
    // own, a kept row of the v direction as one block, a kept point of the
    // u direction by itself (a point never lands on another one still to
    // be read).
    const int new_nu = along_u ? nu - dropped : nu;
    for (int j = 0, jj = 0; j < nv; ++j)
    {
        if (!along_u)
        {
            if (drop[j])
                continue;
            if (jj != j)
                std::memmove(point(s->ctrl, nu, 0, jj), point(s->ctrl, nu, 0, j),
                             sizeof(double[4]) * size_t(nu));
            ++jj;
            continue;
        }
        for (int i = 0, ii = 0; i < nu; ++i)
        {
            if (drop[i])
                continue;
            const double* from = point(s->ctrl, nu, i, j);
            double* to = s->ctrl[size_t(ii) + size_t(new_nu) * size_t(j)];
            for (int c = 0; c < 4; ++c)
                to[c] = from[c];
            ++ii;
        }
    }
    int kept = 0;
    for (int k = 0; k < K + M + 2; ++k)
        if (k >= n || !drop[k])
            knots[kept++] = knots[k];
    K -= dropped;
    lib_free(drop);
    return 0;
}
} // namespace

int bspline_sfc_join_c0_knots(iges_bspline_sfc* s, double tol)
{
    if (!s || !s->S || !s->T || !s->ctrl)
        return -1;
    return join_direction(s, true, tol) == 0 && join_direction(s, false, tol) == 0 ? 0 : -1;
}
