/*
 * Edits and evaluates NURBS shapes, either by solving a small linear system or by handing the
 * surface to OCCT. The two constrained edits turn each condition into a row built from
 * BasisDerivatives, with a column per movable control point. MinimumChange then finds the smallest
 * move and MovePoint applies it, only after the solve has succeeded. The extension and the
 * evaluator convert with FromNLib first. Bad arguments return 1 at once, and NLibGuard turns a
 * failed step or an OCCT exception into 1 too.
 */
#include "platform/kernel/NLib.h"
#include "platform/kernel/NLibSupport.h"
#include "platform/kernel/occt/OcctNLib.h"

#include <GeomLib.hxx>
#include <Standard_Failure.hxx>
#include <gp_Vec.hxx>
#include <math_Gauss.hxx>
#include <math_Matrix.hxx>

#include <array>
#include <cmath>

namespace
{
// Derivatives 0..2 of the rational basis functions R_i = w_i·N_i / Σ w_j·N_j.
void Rationalize(std::array<std::vector<double>, 3>& ders, const std::vector<double>& weights)
{
    // W gathers the weighted sum and its first two derivatives, and must be complete before the
    // second loop divides by it. Basis values 0.5 and 0.5 with weights 1 and 3 give W[0] = 2 and
    // rational values 0.25 and 0.75.
    double W[3] = {0, 0, 0};
    for (std::size_t j = 0; j < weights.size(); ++j)
        for (int k = 0; k < 3; ++k)
        {
            ders[k][j] *= weights[j];
            W[k] += ders[k][j];
        }
    for (std::size_t j = 0; j < weights.size(); ++j)
    {
        const double r0 = ders[0][j] / W[0];
        // Differentiating R·W = w·N and solving for the highest derivative of R gives each order,
        // so r1 needs r0, and r2 needs both.
        const double r1 = (ders[1][j] - r0 * W[1]) / W[0];
        const double r2 = (ders[2][j] - 2 * r1 * W[1] - r0 * W[2]) / W[0];
        ders[0][j] = r0;
        ders[1][j] = r1;
        ders[2][j] = r2;
    }
}

// The smallest change of the free unknowns with B·Δ = c (each coordinate); false when B·Bᵀ is singular.
bool MinimumChange(const math_Matrix& B, const std::vector<std::array<double, 3>>& c,
                   std::vector<std::array<double, 3>>& delta)
{
    // The result is Δ = Bᵀ·λ where (B·Bᵀ)·λ = c. For B = [0.5 0.5] and c = 1, B·Bᵀ is 0.5, λ is 2
    // and both unknowns change by 1.
    const int rows = B.RowNumber(), columns = B.ColNumber();
    math_Matrix BBt(1, rows, 1, rows, 0.0);
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= rows; ++j)
            for (int k = 1; k <= columns; ++k)
                BBt(i, j) += B(i, k) * B(j, k);
    // More rows than free unknowns, repeated conditions or a zero row leave B·Bᵀ short of full
    // rank, and the pivot limit reports that. One factorization serves all three coordinates.
    math_Gauss gauss(BBt, 1e-14);
    if (!gauss.IsDone())
        return false;
    delta.assign(columns, {0, 0, 0});
    for (int coordinate = 0; coordinate < 3; ++coordinate)
    {
        math_Vector rhs(1, rows), lambda(1, rows);
        for (int i = 1; i <= rows; ++i)
            rhs(i) = c[i - 1][coordinate];
        gauss.Solve(rhs, lambda);
        for (int k = 1; k <= columns; ++k)
            for (int i = 1; i <= rows; ++i)
                delta[k - 1][coordinate] += B(i, k) * lambda(i);
    }
    return true;
}

// Moves homogeneous point p by a Euclidean change, keeping its weight.
void MovePoint(double* p, const std::array<double, 3>& change)
{
    // The stored coordinates are already multiplied by the weight. With weight 2, a stored x of 6
    // means 3, and a change of 1 makes it 8, which means 4.
    for (int c = 0; c < 3; ++c)
        p[c] += change[c] * p[3];
}
}

// Parameter g owns rows starts[g] to starts[g] + extraCounts[g] inclusive, so an extra count of 0
// still gives one condition. Row k asks that derivative orders[k] change by the three numbers from
// changes[3k]; they are differences from the present curve, not target values.
int N_shacca(NLibCurve& curve, const std::vector<int>& freeFlags, const std::vector<double>& parameters,
             const std::vector<long>& starts, const std::vector<long>& extraCounts, const std::vector<int>& orders,
             const std::vector<double>& changes)
{
    const long n = curve.controlCount;
    if (static_cast<long>(freeFlags.size()) != n || starts.size() != parameters.size() ||
        extraCounts.size() != parameters.size() || changes.size() != 3 * orders.size())
        return 1;
    // Movable points are numbered in order and fixed ones keep -1, so flags 1, 0, 1 give 0, -1, 1.
    // The number is both the column in B and the position in delta.
    std::vector<long> freeIndex(n, -1);
    long freeCount = 0;
    for (long i = 0; i < n; ++i)
    {
        if (freeFlags[i])
            freeIndex[i] = freeCount++;
    }
    const long rows = static_cast<long>(orders.size());
    if (freeCount == 0 || rows == 0)
        return 1;
    return NLibGuard([&] {
        math_Matrix B(1, rows, 1, freeCount, 0.0);
        std::vector<std::array<double, 3>> c(rows);
        for (std::size_t g = 0; g < parameters.size(); ++g)
        {
            std::array<std::vector<double>, 3> ders;
            const long first = BasisDerivatives(curve.knots, curve.degree, n, parameters[g], ders);
            // The weights stay fixed during the edit, which keeps the curve's derivatives linear
            // in the point moves, so a single linear solve is enough.
            std::vector<double> weights;
            for (long j = 0; j <= curve.degree; ++j)
                weights.push_back(curve.points[4 * (first + j) + 3]);
            Rationalize(ders, weights);
            // A row that no parameter covers stays zero, which makes B·Bᵀ singular and the call
            // fail.
            for (long k = starts[g]; k <= starts[g] + extraCounts[g]; ++k)
            {
                if (k < 0 || k >= rows || orders[k] < 0 || orders[k] > 2)
                    return false;
                for (long j = 0; j <= curve.degree; ++j)
                {
                    if (freeIndex[first + j] >= 0)
                        B(k + 1, freeIndex[first + j] + 1) = ders[orders[k]][j];
                }
                c[k] = {changes[3 * k], changes[3 * k + 1], changes[3 * k + 2]};
            }
        }
        std::vector<std::array<double, 3>> delta;
        if (!MinimumChange(B, c, delta))
            return false;
        for (long i = 0; i < n; ++i)
        {
            if (freeIndex[i] >= 0)
                MovePoint(&curve.points[4 * i], delta[freeIndex[i]]);
        }
        return true;
    });
}

int N_shasca(NLibSurface& surface, const std::vector<int>& freeU, const std::vector<int>& freeV,
             const std::vector<double>& u, const std::vector<double>& v, const std::vector<int>& orderU,
             const std::vector<int>& orderV, const std::vector<double>& changes)
{
    const long nu = surface.countU, nv = surface.countV;
    const std::size_t count = u.size();
    if (static_cast<long>(freeU.size()) != nu || static_cast<long>(freeV.size()) != nv || v.size() != count ||
        orderU.size() != count || orderV.size() != count || changes.size() != 3 * count || count == 0)
        return 1;
    std::vector<long> freeIndex(nu * nv, -1);
    long freeCount = 0;
    for (long j = 0; j < nv; ++j)
        for (long i = 0; i < nu; ++i)
        {
            // A point moves only when both its u flag and its v flag are set. Points are stored
            // with u running fastest, so with nu = 4 the point i = 1, j = 2 has index 9.
            if (freeU[i] && freeV[j])
                freeIndex[i + nu * j] = freeCount++;
        }
    if (freeCount == 0)
        return 1;
    return NLibGuard([&] {
        math_Matrix B(1, static_cast<int>(count), 1, freeCount, 0.0);
        std::vector<std::array<double, 3>> c(count);
        for (std::size_t k = 0; k < count; ++k)
        {
            // A rational surface takes position conditions only, because the value below is
            // divided by the weight sum without the extra quotient-rule terms that derivatives
            // need.
            if (orderU[k] < 0 || orderU[k] > 2 || orderV[k] < 0 || orderV[k] > 2 ||
                (surface.rational && (orderU[k] || orderV[k])))
                return false;
            std::array<std::vector<double>, 3> du, dv;
            const long iu = BasisDerivatives(surface.knotsU, surface.degreeU, nu, u[k], du);
            const long iv = BasisDerivatives(surface.knotsV, surface.degreeV, nv, v[k], dv);
            // The weight sum covers fixed points as well, so it is finished before the loop that
            // skips them.
            double total = 0;
            for (long b = 0; b <= surface.degreeV; ++b)
                for (long a = 0; a <= surface.degreeU; ++a)
                    total += du[0][a] * dv[0][b] * surface.points[4 * ((iu + a) + nu * (iv + b)) + 3];
            for (long b = 0; b <= surface.degreeV; ++b)
                for (long a = 0; a <= surface.degreeU; ++a)
                {
                    const long index = (iu + a) + nu * (iv + b);
                    if (freeIndex[index] < 0)
                        continue;
                    double value = du[orderU[k]][a] * dv[orderV[k]][b];
                    if (surface.rational)
                        value *= surface.points[4 * index + 3] / total;
                    B(static_cast<int>(k) + 1, freeIndex[index] + 1) = value;
                }
            c[k] = {changes[3 * k], changes[3 * k + 1], changes[3 * k + 2]};
        }
        std::vector<std::array<double, 3>> delta;
        if (!MinimumChange(B, c, delta))
            return false;
        for (long index = 0; index < nu * nv; ++index)
        {
            if (freeIndex[index] >= 0)
                MovePoint(&surface.points[4 * index], delta[freeIndex[index]]);
        }
        return true;
    });
}

int N_surxsr(NLibSurface& surface, int direction, int end, int mode, double length)
{
    if ((direction != 1 && direction != 2) || (end != 1 && end != 2) || !(length > 0))
        return 1;
    return NLibGuard([&] {
        Handle(Geom_BSplineSurface) occt = FromNLib(surface);
        if (occt.IsNull())
            return false;
        // ExtendSurfByLength replaces the handle it is given, which must be of the bounded type,
        // so the result is cast back to a B-spline afterwards.
        Handle(Geom_BoundedSurface) bounded = occt;
        // The extension continues the surface with continuity up to curvature.
        GeomLib::ExtendSurfByLength(bounded, length, std::min(mode, 2), direction == 1, end == 2);
        auto extended = Handle(Geom_BSplineSurface)::DownCast(bounded);
        return !extended.IsNull() && ToNLib(*extended, surface);
    });
}

// The order is only checked for range. All 18 numbers are written even for order 0, so out needs
// room for the point, Su, Sv, Suu, Suv and Svv.
int N_sureve(const NLibSurface& surface, double u, double v, int order, int, double out[18])
{
    if (order < 0 || order > 2)
        return 1;
    return NLibGuard([&] {
        Handle(Geom_BSplineSurface) occt = FromNLib(surface);
        if (occt.IsNull())
            return false;
        gp_Pnt p;
        gp_Vec d[5];
        // D2 hands back the second v derivative before the mixed one; crossing d[4] and d[3] puts
        // the mixed one first in out.
        occt->D2(u, v, p, d[0], d[1], d[2], d[4], d[3]);
        const gp_XYZ values[6] = {p.XYZ(), d[0].XYZ(), d[1].XYZ(), d[2].XYZ(), d[3].XYZ(), d[4].XYZ()};
        for (int i = 0; i < 6; ++i)
        {
            out[3 * i] = values[i].X();
            out[3 * i + 1] = values[i].Y();
            out[3 * i + 2] = values[i].Z();
        }
        return true;
    });
}
