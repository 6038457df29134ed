/*
 * Fits a B-spline surface through a grid of points by interpolating in one direction and then the
 * other. N_fitspa derives one shared parameter list per direction, and the two fitting calls pass
 * such lists to InterpolateGrid with given or averaged knots. There a Collocation per direction is
 * factored once: the u one turns each grid row into control points, and the v one runs over
 * columns of those results. Boundary derivatives add a condition and a control point each, so
 * knots, matrix rows and right-hand sides must agree on which are present.
 */
#include "platform/kernel/NLib.h"
#include "platform/kernel/NLibSupport.h"

#include <math_Gauss.hxx>
#include <math_Matrix.hxx>

#include <array>
#include <cmath>
#include <memory>

namespace
{
using Vector3 = std::array<double, 3>;

Vector3 Load(const double* p)
{
    return {p[0], p[1], p[2]};
}

double Distance(const Vector3& a, const Vector3& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// One direction's interpolation conditions: the values at the parameters, and
// a first derivative at either end when asked, in the order start value, start
// derivative, inner values, end derivative, end value. The system is factored
// once and solved for every row of the grid.
class Collocation
{
public:
    // The control count follows from the knots and must equal the number of conditions, or the
    // matrix would not be square. On a mismatch no factorization is made and IsDone stays false.
    // Five parameters with both derivatives need 7 control points, which for degree 3 means 11
    // knots.
    Collocation(const std::vector<double>& parameters, const std::vector<double>& knots, long degree,
                bool startDerivative, bool endDerivative)
        : m_start(startDerivative), m_end(endDerivative),
          m_count(static_cast<long>(knots.size()) - degree - 1)
    {
        const long valueCount = static_cast<long>(parameters.size());
        if (degree < 1 || m_count < degree + 1 || m_count != valueCount + (m_start ? 1 : 0) + (m_end ? 1 : 0))
            return;
        math_Matrix A(1, m_count, 1, m_count, 0.0);
        std::array<std::vector<double>, 3> ders;
        int row = 1;
        // Fills one matrix row: only the degree + 1 basis functions that are nonzero at t get a
        // coefficient, and the order picks values or first derivatives. Matrix columns count from
        // 1, hence the + 1.
        auto condition = [&](double t, int order)
        {
            const long first = BasisDerivatives(knots, degree, m_count, t, ders);
            for (long j = 0; j <= degree; ++j)
                A(row, first + j + 1) = ders[order][j];
            ++row;
        };
        for (long k = 0; k < valueCount; ++k)
        {
            // The end derivative goes in ahead of the last value, mirroring the start. Solve
            // builds its right-hand side in the same order, so the two loops have to change
            // together.
            if (k == valueCount - 1 && m_end)
                condition(parameters[k], 1);
            condition(parameters[k], 0);
            if (k == 0 && m_start)
                condition(parameters[k], 1);
        }
        m_gauss = std::make_unique<math_Gauss>(A);
    }

    bool IsDone() const { return m_gauss && m_gauss->IsDone(); }
    long ControlCount() const { return m_count; }

    // The control points for the values and the end derivatives.
    std::vector<Vector3> Solve(const std::vector<Vector3>& values, const Vector3& startDerivative,
                               const Vector3& endDerivative) const
    {
        std::vector<Vector3> rhs;
        for (std::size_t k = 0; k < values.size(); ++k)
        {
            if (k == values.size() - 1 && m_end)
                rhs.push_back(endDerivative);
            rhs.push_back(values[k]);
            if (k == 0 && m_start)
                rhs.push_back(startDerivative);
        }
        std::vector<Vector3> result(m_count);
        math_Vector b(1, m_count), x(1, m_count);
        // The coordinates share the matrix and differ only in the right-hand side, so each one
        // costs a substitution, not a new factorization.
        for (int c = 0; c < 3; ++c)
        {
            for (long i = 0; i < m_count; ++i)
                b(i + 1) = rhs[i][c];
            m_gauss->Solve(b, x);
            for (long i = 0; i < m_count; ++i)
                result[i][c] = x(i + 1);
        }
        return result;
    }

private:
    bool m_start, m_end;
    long m_count;
    std::unique_ptr<math_Gauss> m_gauss;
};

// The derivative of the parabola through the first three items at the first one
// (of the line through two), by the parameters.
Vector3 EstimateEndDerivative(const std::vector<Vector3>& items, const std::vector<double>& t, bool atEnd)
{
    const std::size_t n = items.size();
    auto item = [&](std::size_t k) { return atEnd ? items[n - 1 - k] : items[k]; };
    auto param = [&](std::size_t k) { return atEnd ? t[n - 1 - k] : t[k]; };
    Vector3 d{};
    const double h1 = param(1) - param(0);
    for (int c = 0; c < 3; ++c)
        d[c] = (item(1)[c] - item(0)[c]) / h1;
    if (n < 3)
        return d;
    const double h2 = param(2) - param(0);
    for (int c = 0; c < 3; ++c)
    {
        const double d2 = (item(2)[c] - item(0)[c]) / h2;
        // Combines the two chord slopes so that the quadratic term cancels. For values 0, 1, 9 at
        // t = 0, 1, 3 the slopes are 1 and 3, and (1·3 - 3·1) / (3 - 1) = 0, the derivative of t²
        // at 0.
        d[c] = (d[c] * h2 - d2 * h1) / (h2 - h1);
    }
    return d;
}

// The boundary tangent of a row or column: given, scaled for mode 2, or estimated when zero.
Vector3 EndTangent(const double* given, const std::vector<Vector3>& items, const std::vector<double>& t,
                   bool atEnd, int mode)
{
    Vector3 d = Load(given);
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A vector shorter than 1e-12 counts as not given, which also keeps the division by length
    // below away from zero.
    if (length * length < 1e-24)
        return EstimateEndDerivative(items, t, atEnd);
    if (mode == 2)
    {
        // Mode 2 keeps only the direction and sets the length to the polyline length over the
        // parameter range. A given (0, 0, 2) with polyline length 10 and range 1 becomes (0, 0,
        // 10). Other modes use the vector as it is.
        double chord = 0;
        for (std::size_t k = 1; k < items.size(); ++k)
            chord += Distance(items[k], items[k - 1]);
        for (double& c : d)
            c *= chord / (length * (t.back() - t.front()));
    }
    return d;
}

// Tensor-product interpolation: every row of conditions in v (the grid's rows,
// then the v boundary derivatives) is interpolated in u, and every column of
// the results in v.
int InterpolateGrid(NLibWorkspace& workspace, const double* points, const std::vector<double>& u,
                    const std::vector<double>& v, const std::vector<double>& knotsU,
                    const std::vector<double>& knotsV, long degreeU, long degreeV,
                    const NLibGridTangents& tangents, NLibSurface*& surface)
{
    const long nu = static_cast<long>(u.size()), nv = static_cast<long>(v.size());
    // Strictly rising parameters are required: equal ones would repeat a condition and give the
    // end estimates a zero step.
    if (nu < 2 || nv < 2 || !Increasing(u) || !Increasing(v))
        return 1;
    return NLibGuard(
        [&]
        {
            // A null tangent list converts to false, so the presence of each list decides whether
            // that end gets a derivative condition.
            const Collocation alongU(u, knotsU, degreeU, tangents.uStart, tangents.uEnd);
            const Collocation alongV(v, knotsV, degreeV, tangents.vStart, tangents.vEnd);
            if (!alongU.IsDone() || !alongV.IsDone())
                return false;
            auto row = [&](long j)
            {
                std::vector<Vector3> r(nu);
                for (long i = 0; i < nu; ++i)
                    r[i] = Load(points + 3 * (i + nu * j));
                return r;
            };
            auto column = [&](long i)
            {
                std::vector<Vector3> c(nv);
                for (long j = 0; j < nv; ++j)
                    c[j] = Load(points + 3 * (i + nu * j));
                return c;
            };
            // A v boundary derivative row, interpolated in u with zero cross derivatives at the corners.
            auto derivativeRow = [&](const double* list, bool atEnd)
            {
                std::vector<Vector3> r(nu);
                // The column of grid points serves only to estimate or scale the tangent; the
                // derivative vectors themselves are what gets interpolated.
                for (long i = 0; i < nu; ++i)
                    r[i] = EndTangent(list + 3 * i, column(i), v, atEnd, tangents.mode);
                return alongU.Solve(r, {}, {});
            };
            std::vector<std::vector<Vector3>> intermediate; // per v condition, alongU.ControlCount() points
            for (long j = 0; j < nv; ++j)
            {
                const std::vector<Vector3> r = row(j);
                const Vector3 start = tangents.uStart
                                          ? EndTangent(tangents.uStart + 3 * j, r, u, false, tangents.mode)
                                          : Vector3{};
                const Vector3 end =
                    tangents.uEnd ? EndTangent(tangents.uEnd + 3 * j, r, u, true, tangents.mode) : Vector3{};
                // Rows are pushed as first value, start derivative, inner values, end derivative,
                // last value. The later loop recognizes derivatives by position alone, so this
                // order must hold.
                if (j == nv - 1 && tangents.vEnd)
                    intermediate.push_back(derivativeRow(tangents.vEnd, true));
                intermediate.push_back(alongU.Solve(r, start, end));
                if (j == 0 && tangents.vStart)
                    intermediate.push_back(derivativeRow(tangents.vStart, false));
            }
            const long countU = alongU.ControlCount(), countV = alongV.ControlCount();
            surface = S_getsur(workspace, countU, countV, degreeU, degreeV, static_cast<long>(knotsU.size()),
                               static_cast<long>(knotsV.size()));
            if (!surface)
                return false;
            // The v conditions in the order Collocation expects: values, the derivatives passed separately.
            for (long i = 0; i < countU; ++i)
            {
                std::vector<Vector3> values;
                Vector3 start{}, end{};
                for (std::size_t r = 0; r < intermediate.size(); ++r)
                {
                    // With two grid rows and both derivatives there are four entries: 1 is the
                    // start derivative, 2 the end one, and 0 and 3 are values. At least two rows
                    // are always present, so the subtraction cannot wrap.
                    const bool isStart = tangents.vStart && r == 1;
                    const bool isEnd = tangents.vEnd && r == intermediate.size() - 2;
                    if (isStart)
                        start = intermediate[r][i];
                    else if (isEnd)
                        end = intermediate[r][i];
                    else
                        values.push_back(intermediate[r][i]);
                }
                const std::vector<Vector3> control = alongV.Solve(values, start, end);
                for (long j = 0; j < countV; ++j)
                {
                    double* p = &surface->points[4 * (i + countU * j)];
                    p[0] = control[j][0];
                    p[1] = control[j][1];
                    p[2] = control[j][2];
                    // With weight 1 the stored homogeneous coordinates equal the plain ones.
                    p[3] = 1;
                }
            }
            surface->knotsU = knotsU;
            surface->knotsV = knotsV;
            return true;
        });
}
} // namespace

int N_fitspa(const double* points, long nu, long nv, int method, std::vector<double>& u,
             std::vector<double>& v)
{
    if (nu < 2 || nv < 2)
        return 1;
    // Rows or columns of coincident points (poles) carry no parameters and are left out of the averages.
    auto average = [&](long count, long lines, auto pointOf, std::vector<double>& result)
    {
        result.assign(count, 0);
        long used = 0;
        std::vector<double> line(3 * count), t;
        for (long l = 0; l < lines; ++l)
        {
            for (long k = 0; k < count; ++k)
                for (int c = 0; c < 3; ++c)
                    line[3 * k + c] = pointOf(k, l)[c];
            if (N_fitcpa(line.data(), count, method, t) != 0)
                continue;
            for (long k = 0; k < count; ++k)
                result[k] += t[k];
            ++used;
        }
        if (used == 0)
            return false;
        for (double& value : result)
            value /= static_cast<double>(used);
        // Setting the ends exactly removes rounding from the averages. The final test fails the
        // call if neighbouring parameters coincide.
        result.front() = 0;
        result.back() = 1;
        return Increasing(result);
    };
    // Points along u are adjacent and points along v are nu apart. If u fails, v is not computed
    // and keeps its old content.
    const bool done = average(
                          nu, nv, [&](long k, long l) { return points + 3 * (k + nu * l); }, u) &&
                      average(
                          nv, nu, [&](long k, long l) { return points + 3 * (l + nu * k); }, v);
    return done ? 0 : 1;
}

int N_fitsiu(NLibWorkspace& workspace, const double* points, const std::vector<double>& u,
             const std::vector<double>& v, const std::vector<double>& knotsU,
             const std::vector<double>& knotsV, long degreeU, long degreeV, NLibSurface*& surface)
{
    // Without boundary derivatives, each knot list must hold the number of parameters plus degree
    // plus 1 entries, otherwise Collocation refuses it.
    return InterpolateGrid(workspace, points, u, v, knotsU, knotsV, degreeU, degreeV, {}, surface);
}

int N_fitsit(NLibWorkspace& workspace, const double* points, const std::vector<double>& u,
             const std::vector<double>& v, long degreeU, long degreeV, const NLibGridTangents& tangents,
             NLibSurface*& surface)
{
    if (tangents.mode != 1 && tangents.mode != 2)
        return 1;
    // The same tangent lists steer the knots here and the conditions in InterpolateGrid, so each
    // list given adds one knot and one condition and the system stays square.
    const std::vector<double> knotsU = AveragedKnots(u, degreeU, tangents.uStart, tangents.uEnd);
    const std::vector<double> knotsV = AveragedKnots(v, degreeV, tangents.vStart, tangents.vEnd);
    return InterpolateGrid(workspace, points, u, v, knotsU, knotsV, degreeU, degreeV, tangents, surface);
}
