#include <gtest/gtest.h>

#include "conversion/min_energy_solve.h"
#include "conversion/rotational_weights.h"
#include "runtime/alloc.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Constraint rows by variable, gathered into the column-major form.
struct constraints
{
    int N;
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs[3];
    void add(std::vector<double> row, double x, double y, double z)
    {
        rows.push_back(std::move(row));
        rhs[0].push_back(x), rhs[1].push_back(y), rhs[2].push_back(z);
    }
    std::vector<double> matrix(double scale = 1) const
    {
        std::vector<double> C(rows.size() * size_t(N));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int j = 0; j < N; ++j)
                C[size_t(j) * rows.size() + r] = scale * rows[r][size_t(j)];
        return C;
    }
    std::vector<double> solve(int n, int d, double scale = 1) const
    {
        const std::vector<double> C = matrix(scale);
        std::vector<double> b[3];
        for (int c = 0; c < 3; ++c)
            for (double v : rhs[c])
                b[c].push_back(scale * v);
        const double* sides[3] = {b[0].data(), b[1].data(), b[2].data()};
        double* x = min_energy_patch_solve(C.data(), sides, int32_t(rows.size()), n, d);
        std::vector<double> out;
        if (x)
            out.assign(x, x + 3 * N);
        lib_free(x);
        return out;
    }
};

std::vector<double> unit(int N, int j, double value = 1)
{
    std::vector<double> row(size_t(N), 0.0);
    row[size_t(j)] = value;
    return row;
}
} // namespace

TEST(MinEnergySolve, GaussEliminateColumnLeavesTinyEntries)
{
    // Column-major 3 x 2: rows (2, 4), (1e-14, 5), (3, 6).
    double a[6] = {2, 1e-14, 3, 4, 5, 6};
    gauss_eliminate_column(a, 3, 2, 0, 0);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[3], 2);
    EXPECT_EQ(a[1], 1e-14);
    EXPECT_EQ(a[4], 5);
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(a[5], 0);
    double b[2] = {7, 8};
    gauss_eliminate_column(b, 2, 0, 0, 0);
    EXPECT_EQ(b[0], 7);
}

// A pivot step with its row swap is the swap over every column, the
// scaling of row p, then the elimination of every other column and column
// j last.  Column 1 has its only entry in row 4, swapped into p in the
// first case, and column 0's 1e-14 and column 2's 1e-12 lie below and
// above the elimination threshold.
TEST(MinEnergySolve, SwapEliminateColumnIsTheSwapThenTheStep)
{
    const int R = 5, C = 4;
    const std::vector<double> start = {
        3, -1, 0.5, 1e-14, 2,     // column 0
        0, 0,  0,   0,     7,     // column 1
        1, 4,  -2,  6,     1e-12, // column 2
        5, -3, 8,   0.25,  9,     // column 3
    };
    const auto reference = [&](int from, int p, int j)
    {
        std::vector<double> a = start;
        const auto at = [&](int r, int c) -> double& { return a[size_t(c * R + r)]; };
        for (int c = 0; c < C; ++c)
            std::swap(at(from, c), at(p, c));
        const double scale = 1.0 / at(p, j);
        for (int c = 0; c < C; ++c)
            at(p, c) *= scale;
        const auto eliminate = [&](int c)
        {
            const double pv = at(p, c);
            for (int r = 0; r < R && pv != 0.0; ++r)
                if (r != p && std::fabs(at(r, j)) >= 1e-13)
                    at(r, c) -= at(r, j) * pv;
        };
        for (int c = 0; c < C; ++c)
            if (c != j)
                eliminate(c);
        eliminate(j);
        return a;
    };
    const int cases[][3] = {{4, 0, 0}, {1, 0, 2}, {2, 2, 3}, {3, 1, 3}}; // from, p, j
    for (const auto& k : cases)
    {
        std::vector<double> a = start;
        gauss_swap_eliminate_column(a.data(), R, C, k[0], k[1], k[2]);
        EXPECT_EQ(a, reference(k[0], k[1], k[2])) << "rows " << k[0] << ", " << k[1] << ", column " << k[2];
    }
}

// One bicubic patch fixed coefficient by coefficient: the energy plays no
// part; a duplicated and a contradicting row are dropped.
TEST(MinEnergySolve, FullyDeterminedPatchReturnsItsNet)
{
    const int d = 3, N = 16;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> value(-2, 2);
    constraints s{N};
    std::vector<double> want(3 * N);
    for (int j = 0; j < N; ++j)
    {
        for (int c = 0; c < 3; ++c)
            want[size_t(c * N + j)] = value(rng);
        s.add(unit(N, j), want[size_t(j)], want[size_t(N + j)], want[size_t(2 * N + j)]);
        if (j == 4)
        {
            s.add(unit(N, j), want[size_t(j)], want[size_t(N + j)], want[size_t(2 * N + j)]);
            s.add(unit(N, j), 99, 99, 99);
        }
    }
    const std::vector<double> x = s.solve(1, d);
    ASSERT_EQ(x.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(x[i], want[i], 1e-12) << i;
}

// Fixing only the quadratic part leaves the rest to the energy: a patch
// whose value, gradient and second derivatives are fixed at one corner is
// the quadratic itself.  Scaling the system by 1000 changes nothing.
TEST(MinEnergySolve, EnergyFillsFreeVariablesAndScaleDoesNotMatter)
{
    const int d = 4, N = 25;
    constraints s{N};
    // Coefficients of 1, u, v, u^2, uv, v^2: entry r (d + 1) + (d - i) is u^i v^r.
    const int vars[6] = {d, d - 1, (d + 1) + d, d - 2, (d + 1) + d - 1, 2 * (d + 1) + d};
    const double values[6] = {1, -2, 0.5, 3, 0.25, -1};
    for (int k = 0; k < 6; ++k)
        s.add(unit(N, vars[k]), values[k], 2 * values[k], 0);
    // Two multiples of one row: counted once.
    s.add(unit(N, 0, 2.0), 0, 0, 0);
    s.add(unit(N, 0, 4.0), 0, 0, 0);
    const std::vector<double> x = s.solve(1, d);
    const std::vector<double> scaled = s.solve(1, d, 1000);
    ASSERT_EQ(x.size(), size_t(3 * N));
    ASSERT_EQ(scaled.size(), size_t(3 * N));
    for (int j = 0; j < N; ++j)
    {
        const int* at = std::find(vars, vars + 6, j);
        const double want = at != vars + 6 ? values[at - vars] : 0.0;
        EXPECT_NEAR(x[size_t(j)], want, 1e-12) << j;
        EXPECT_NEAR(x[size_t(N + j)], 2 * want, 1e-12) << j;
        EXPECT_NEAR(scaled[size_t(j)], x[size_t(j)], 1e-12) << j;
    }
}

// Too few constraints to fix the quadratic part: null, not a NaN surface.
TEST(MinEnergySolve, SingularSystemFails)
{
    constraints s{25};
    s.add(unit(25, 4), 1, 1, 1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(s.solve(1, 4).empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("undetermined"), std::string::npos);
}

// The weights of a system give its solve for any right-hand sides while
// the tolerance, which grows with them, takes the same decisions; past
// that they decline and the caller solves directly.
TEST(MinEnergySolve, WeightsStandForTheSolveWhileTheToleranceAgrees)
{
    const int n = 1, d = 3, N = 16, R = 16;
    constraints c{N};
    for (int j = 0; j + 1 < N; ++j)
        c.add(unit(N, j), j, 0.5 * j, -0.25 * j);
    c.add(unit(N, N - 1, 2e-3), 0.5, -1, 2);
    const std::vector<double> C = c.matrix();
    min_energy_operator op;
    ASSERT_TRUE(min_energy_operator_build(C.data(), R, n, d, &op));
    EXPECT_TRUE(min_energy_operator_fits(op, C.data(), R, n, d));
    for (double scale : {1.0, 1e4, 1e7})
    {
        std::vector<double> b[3];
        for (int k = 0; k < 3; ++k)
            for (double v : c.rhs[k])
                b[k].push_back(scale * v);
        const double* sides[3] = {b[0].data(), b[1].data(), b[2].data()};
        bool applies = false;
        double* x = min_energy_operator_apply(op, sides, &applies);
        // 1e7: the tolerance reaches the last row's pivot of 2e-3.
        EXPECT_EQ(applies, scale < 1e7) << scale;
        double* direct = min_energy_patch_solve(C.data(), sides, R, n, d);
        ASSERT_TRUE(direct);
        for (int i = 0; applies && i < 3 * N; ++i)
            EXPECT_NEAR(x[i], direct[i], 1e-12 * scale) << scale;
        lib_free(x);
        lib_free(direct);
    }
    min_energy_operator_free(&op);
}

namespace
{
// n patches of degree 3, each with its quadratic part fixed, a row that
// couples it to the next patch and a row that repeats a sum of those two:
// turning the patches by one maps the rows onto themselves.  The
// right-hand sides are those of one set of coefficients, so that every
// row, the repeated ones too, holds.
constraints turn_invariant_system(int n, std::vector<double>& truth)
{
    const int m = 16, N = n * m;
    const int quadratic[6] = {3, 2, 7, 1, 6, 11};
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(-2, 2);
    truth.assign(size_t(3 * N), 0.0);
    for (double& t : truth)
        t = value(rng);
    constraints c{N};
    const auto add = [&](std::vector<double> row)
    {
        double b[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < N; ++j)
                b[k] += row[size_t(j)] * truth[size_t(k * N + j)];
        c.add(std::move(row), b[0], b[1], b[2]);
    };
    for (int i = 0; i < n; ++i)
    {
        for (int a : quadratic)
            add(unit(N, i * m + a));
        std::vector<double> coupling(size_t(N), 0.0);
        coupling[size_t(i * m + 5)] = 1;
        coupling[size_t(((i + 1) % n) * m + 9)] = -0.75;
        coupling[size_t(((i + 1) % n) * m + 3)] = 0.5;
        add(coupling);
        std::vector<double> repeated = coupling;
        repeated[size_t(i * m + quadratic[0])] += 2;
        add(repeated);
    }
    return c;
}

// The largest |C x - b| over the rows and coordinates (x: 3 N, by coordinate).
double residual(const constraints& c, const double* x)
{
    double worst = 0;
    for (size_t r = 0; r < c.rows.size(); ++r)
        for (int k = 0; k < 3; ++k)
        {
            double sum = -c.rhs[k][r];
            for (int j = 0; j < c.N; ++j)
                sum += c.rows[r][size_t(j)] * x[k * c.N + j];
            worst = std::max(worst, std::fabs(sum));
        }
    return worst;
}
} // namespace

// A system that turning the patches maps onto itself is solved one
// frequency at a time, for an odd and an even number of patches (whose
// frequency n / 2 is its own conjugate): its weights, applied through the
// transform of the right-hand sides, give what the whole system's solve
// gives, repeated rows found dependent, and meet every row.  Rows that no
// longer turn into one another (one entry changed, a row twice) are left to
// the whole system, which the operator then solves with the same result.
TEST(MinEnergySolve, TurnInvariantSystemsSplitByFrequency)
{
    const int d = 3;
    for (const int n : {5, 6})
    {
        SCOPED_TRACE(n);
        const int N = n * 16;
        std::vector<double> truth;
        const constraints c = turn_invariant_system(n, truth);
        const auto R = int32_t(c.rows.size());
        const std::vector<double> C = c.matrix();
        frequency_weights weights;
        int32_t rank = 0;
        ASSERT_TRUE(rotational_weights(C.data(), R, n, d, 1e-9, &weights, &rank));
        EXPECT_EQ(rank, R - n);
        frequency_weights_free(&weights);

        constraints changed = c, twice = c;
        changed.rows[9][size_t(16 + 9)] = -0.7;
        twice.rows[3] = twice.rows[2];
        for (const constraints* other : {&changed, &twice})
        {
            const std::vector<double> D = other->matrix();
            EXPECT_FALSE(rotational_weights(D.data(), R, n, d, 1e-9, &weights, &rank));
            EXPECT_EQ(weights.blocks, nullptr);
        }
        EXPECT_FALSE(rotational_weights(C.data(), R, n + 1, d, 1e-9, &weights, &rank));

        for (const constraints* system : {&c, static_cast<const constraints*>(&changed)})
        {
            const std::vector<double> M = system->matrix();
            const double* sides[3] = {system->rhs[0].data(), system->rhs[1].data(), system->rhs[2].data()};
            min_energy_operator op;
            ASSERT_TRUE(min_energy_operator_build(M.data(), R, n, d, &op));
            EXPECT_EQ(op.frequencies.blocks != nullptr, system == &c);
            bool applies = false;
            double* x = min_energy_operator_apply(op, sides, &applies);
            double* direct = min_energy_patch_solve(M.data(), sides, R, n, d);
            ASSERT_TRUE(applies && x && direct);
            for (int i = 0; i < 3 * N; ++i)
                EXPECT_NEAR(x[i], direct[i], 1e-12) << i;
            if (system == &c)
                EXPECT_LT(residual(c, x), 1e-13);
            lib_free(x);
            lib_free(direct);
            min_energy_operator_free(&op);
        }
    }
}
