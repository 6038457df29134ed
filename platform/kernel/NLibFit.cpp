#include "platform/kernel/NLib.h"
#include "platform/kernel/NLibSupport.h"

#include <Standard_Failure.hxx>
#include <math_Gauss.hxx>
#include <math_Jacobi.hxx>
#include <math_Matrix.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace
{
// Solves A·X = B for the three coordinates; false when A is singular.
bool Solve(const math_Matrix& A, const std::vector<std::array<double, 3>>& rhs, NLibCurve& curve)
{
    math_Gauss gauss(A);
    if (!gauss.IsDone())
        return false;
    const int size = A.RowNumber();
    for (int c = 0; c < 3; ++c)
    {
        math_Vector b(1, size), x(1, size);
        for (int i = 0; i < size; ++i)
            b(i + 1) = rhs[i][c];
        gauss.Solve(b, x);
        for (int i = 0; i < size; ++i)
            curve.points[4 * i + c] = x(i + 1);
    }
    for (int i = 0; i < size; ++i)
        curve.points[4 * i + 3] = 1;
    return true;
}
}

int N_fitcpa(const double* points, long count, int method, std::vector<double>& parameters)
{
    if (count < 2 || method < 1 || method > 3)
        return 1;
    parameters.assign(count, 0);
    for (long i = 1; i < count; ++i)
    {
        const double dx = points[3 * i] - points[3 * i - 3], dy = points[3 * i + 1] - points[3 * i - 2],
                     dz = points[3 * i + 2] - points[3 * i - 1];
        const double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
        parameters[i] = parameters[i - 1] + (method == 1 ? chord : method == 2 ? std::sqrt(chord) : 1.0);
    }
    const double total = parameters.back();
    if (!(total > 0))
        return 1;
    for (double& t : parameters)
        t /= total;
    parameters.back() = 1;
    return 0;
}

int N_fitkni(const std::vector<double>& parameters, long degree, std::vector<double>& knots)
{
    const long count = static_cast<long>(parameters.size());
    if (degree < 1 || count < degree + 1 || !Increasing(parameters))
        return 1;
    knots = AveragedKnots(parameters, degree, false, false);
    return 0;
}

int N_fitciu(NLibWorkspace& workspace, const double* points, const std::vector<double>& parameters,
             const std::vector<double>& knots, long degree, NLibCurve*& curve)
{
    const long count = static_cast<long>(parameters.size());
    curve = S_getcur(workspace, count, degree, static_cast<long>(knots.size()));
    if (!curve)
        return 1;
    return NLibGuard([&] {
        math_Matrix A(1, count, 1, count, 0.0);
        std::vector<std::array<double, 3>> rhs(count);
        std::array<std::vector<double>, 3> ders;
        for (long k = 0; k < count; ++k)
        {
            const long first = BasisDerivatives(knots, degree, count, parameters[k], ders);
            for (long j = 0; j <= degree; ++j)
                A(k + 1, first + j + 1) = ders[0][j];
            rhs[k] = {points[3 * k], points[3 * k + 1], points[3 * k + 2]};
        }
        curve->knots = knots;
        return Solve(A, rhs, *curve);
    });
}

int N_fitcik(NLibWorkspace& workspace, const double* points, const std::vector<double>& parameters, long degree,
             const double* startTangent, const double* endTangent, NLibCurve*& curve)
{
    const long count = static_cast<long>(parameters.size());
    const long extra = (startTangent ? 1 : 0) + (endTangent ? 1 : 0);
    const long controlCount = count + extra;
    if (degree < 1 || controlCount < degree + 1 || !Increasing(parameters))
        return 1;
    const std::vector<double> knots = AveragedKnots(parameters, degree, startTangent, endTangent);
    curve = S_getcur(workspace, controlCount, degree, static_cast<long>(knots.size()));
    if (!curve)
        return 1;
    return NLibGuard([&] {
        math_Matrix A(1, controlCount, 1, controlCount, 0.0);
        std::vector<std::array<double, 3>> rhs;
        std::array<std::vector<double>, 3> ders;
        auto row = [&](double u, bool derivative, const double* value) {
            const long first = BasisDerivatives(knots, degree, controlCount, u, ders);
            const int r = static_cast<int>(rhs.size()) + 1;
            for (long j = 0; j <= degree; ++j)
                A(r, first + j + 1) = ders[derivative ? 1 : 0][j];
            rhs.push_back({value[0], value[1], value[2]});
        };
        row(parameters.front(), false, points);
        if (startTangent)
            row(parameters.front(), true, startTangent);
        for (long k = 1; k < count - 1; ++k)
            row(parameters[k], false, points + 3 * k);
        if (endTangent)
            row(parameters.back(), true, endTangent);
        row(parameters.back(), false, points + 3 * (count - 1));
        curve->knots = knots;
        return Solve(A, rhs, *curve);
    });
}

int N_fitkna(const std::vector<double>& parameters, long controlCount, long degree, std::vector<double>& knots)
{
    const long count = static_cast<long>(parameters.size());
    if (degree < 1 || controlCount < degree + 1 || count < controlCount || !Increasing(parameters))
        return 1;
    knots.assign(controlCount + degree + 1, 0);
    for (long i = 0; i <= degree; ++i)
    {
        knots[i] = parameters.front();
        knots[controlCount + i] = parameters.back();
    }
    // Every knot span receives at least one parameter.
    const double d = static_cast<double>(count) / static_cast<double>(controlCount - degree);
    for (long j = 1; j < controlCount - degree; ++j)
    {
        const long i = static_cast<long>(j * d);
        const double alpha = j * d - i;
        knots[j + degree] = (1 - alpha) * parameters[i - 1] + alpha * parameters[i];
    }
    return 0;
}

int N_fitcwu(NLibWorkspace& workspace, const double* points, const std::vector<double>& weights,
             const std::vector<double>& parameters, const std::vector<double>& knots, long degree,
             NLibCurve*& curve, const double* derivatives)
{
    const long count = static_cast<long>(parameters.size());
    const long controlCount = static_cast<long>(knots.size()) - degree - 1;
    if (static_cast<long>(weights.size()) != count || count < controlCount)
        return 1;
    curve = S_getcur(workspace, controlCount, degree, static_cast<long>(knots.size()));
    if (!curve)
        return 1;
    const bool holdStart = weights.front() < 0, holdEnd = weights.back() < 0;
    return NLibGuard(
        [&]
        {
            // Held control points: a held end point, and next to it the one its held
            // derivative fixes (C'(start) = p / (U[p+1] − U[1]) · (P1 − P0) on clamped knots).
            std::vector<std::optional<std::array<double, 3>>> held(controlCount);
            auto hold = [&](long index, const double* value)
            {
                if (held[index])
                    return false;
                held[index] = std::array<double, 3>{value[0], value[1], value[2]};
                return true;
            };
            if (holdStart && !hold(0, points))
                return false;
            if (holdEnd && !hold(controlCount - 1, points + 3 * (count - 1)))
                return false;
            if (derivatives && holdStart)
            {
                const double s = (knots[degree + 1] - knots[1]) / degree;
                const double p1[3] = {points[0] + s * derivatives[0], points[1] + s * derivatives[1],
                                      points[2] + s * derivatives[2]};
                if (!hold(1, p1))
                    return false;
            }
            if (derivatives && holdEnd)
            {
                const double s = (knots[controlCount - 1 + degree] - knots[controlCount - 1]) / degree;
                const double* end = points + 3 * (count - 1);
                const double* d = derivatives + 3 * (count - 1);
                const double p1[3] = {end[0] - s * d[0], end[1] - s * d[1], end[2] - s * d[2]};
                if (!hold(controlCount - 2, p1))
                    return false;
            }
            // Normal equations over the free control points; held ones move to the right side.
            std::vector<long> freeIndex(controlCount, -1);
            long free = 0;
            for (long i = 0; i < controlCount; ++i)
            {
                if (!held[i])
                    freeIndex[i] = free++;
            }
            math_Matrix A(1, std::max(free, 1L), 1, std::max(free, 1L), 0.0);
            std::vector<std::array<double, 3>> rhs(free, {0, 0, 0});
            std::array<std::vector<double>, 3> ders;
            auto addRow = [&](long first, const std::vector<double>& N, const double* value, double w)
            {
                std::array<double, 3> target{value[0], value[1], value[2]};
                for (long a = 0; a <= degree; ++a)
                    if (held[first + a])
                        for (int c = 0; c < 3; ++c)
                            target[c] -= N[a] * (*held[first + a])[c];
                for (long a = 0; a <= degree; ++a)
                {
                    const long ia = freeIndex[first + a];
                    if (ia < 0)
                        continue;
                    for (int c = 0; c < 3; ++c)
                        rhs[ia][c] += w * N[a] * target[c];
                    for (long b = 0; b <= degree; ++b)
                    {
                        const long ib = freeIndex[first + b];
                        if (ib >= 0)
                            A(ia + 1, ib + 1) += w * N[a] * N[b];
                    }
                }
            };
            for (long k = 0; k < count; ++k)
            {
                if ((k == 0 && holdStart) || (k == count - 1 && holdEnd))
                    continue;
                const long first = BasisDerivatives(knots, degree, controlCount, parameters[k], ders);
                addRow(first, ders[0], points + 3 * k, std::abs(weights[k]));
                if (derivatives)
                    addRow(first, ders[1], derivatives + 3 * k, std::abs(weights[k]));
            }
            NLibCurve inner;
            inner.points.resize(4 * free);
            if (free > 0 && !Solve(A, rhs, inner))
                return false;
            for (long i = 0; i < controlCount; ++i)
            {
                double* p = &curve->points[4 * i];
                const double* source = held[i] ? held[i]->data() : &inner.points[4 * freeIndex[i]];
                std::copy(source, source + 3, p);
                p[3] = 1;
            }
            curve->knots = knots;
            return true;
        });
}

int N_fitkad(const std::vector<double>& parameters, long degree, std::vector<double>& knots)
{
    const long count = static_cast<long>(parameters.size());
    if ((degree != 2 && degree != 3) || count < 2 || !Increasing(parameters))
        return 1;
    knots.assign(degree + 1, parameters.front());
    for (long i = 1; i < count; ++i)
    {
        // Cubics: every inner parameter twice; quadratics: the midpoints and the inner parameters.
        if (degree == 2)
            knots.push_back((parameters[i - 1] + parameters[i]) / 2);
        if (i < count - 1)
        {
            knots.push_back(parameters[i]);
            if (degree == 3)
                knots.push_back(parameters[i]);
        }
    }
    knots.insert(knots.end(), degree + 1, parameters.back());
    return static_cast<long>(knots.size()) == 2 * count + degree + 1 ? 0 : 1;
}

int N_fitcfu(NLibWorkspace& workspace, const double* points, const double* derivatives,
             const std::vector<double>& parameters, const std::vector<double>& knots, long degree,
             NLibCurve*& curve)
{
    const long count = static_cast<long>(parameters.size());
    const long controlCount = 2 * count;
    curve = S_getcur(workspace, controlCount, degree, static_cast<long>(knots.size()));
    if (!curve)
        return 1;
    return NLibGuard([&] {
        math_Matrix A(1, controlCount, 1, controlCount, 0.0);
        std::vector<std::array<double, 3>> rhs;
        std::array<std::vector<double>, 3> ders;
        for (long k = 0; k < count; ++k)
        {
            const long first = BasisDerivatives(knots, degree, controlCount, parameters[k], ders);
            for (int derivative = 0; derivative < 2; ++derivative)
            {
                const int r = static_cast<int>(rhs.size()) + 1;
                for (long j = 0; j <= degree; ++j)
                    A(r, first + j + 1) = ders[derivative][j];
                const double* value = (derivative ? derivatives : points) + 3 * k;
                rhs.push_back({value[0], value[1], value[2]});
            }
        }
        curve->knots = knots;
        return Solve(A, rhs, *curve);
    });
}

int G_lsqpln(const double* points, long count, double plane[4])
{
    if (count < 3)
        return 1;
    return NLibGuard([&] {
        double centre[3] = {0, 0, 0};
        for (long i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                centre[c] += points[3 * i + c] / count;
        math_Matrix covariance(1, 3, 1, 3, 0.0);
        for (long i = 0; i < count; ++i)
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    covariance(a + 1, b + 1) += (points[3 * i + a] - centre[a]) * (points[3 * i + b] - centre[b]);
        math_Jacobi jacobi(covariance);
        if (!jacobi.IsDone())
            return false;
        // The normal is the direction of least spread.
        int smallest = 1;
        for (int i = 2; i <= 3; ++i)
        {
            if (jacobi.Value(i) < jacobi.Value(smallest))
                smallest = i;
        }
        math_Vector normal(1, 3);
        jacobi.Vector(smallest, normal);
        const double length = normal.Norm();
        if (!(length > 0))
            return false;
        for (int c = 0; c < 3; ++c)
            plane[c] = normal(c + 1) / length;
        plane[3] = -(plane[0] * centre[0] + plane[1] * centre[1] + plane[2] * centre[2]);
        return true;
    });
}
