#include "platform/kernel/occt/OcctGridInterpolation.h"

#include <BSplCLib.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// One direction of the grid: its parameters and the spline's knots over them.
struct Direction
{
    TColStd_Array1OfReal parameters, flatKnots, knots;
    TColStd_Array1OfInteger multiplicities;

    Direction(const std::vector<double>& at, int degree)
        : parameters(1, static_cast<int>(at.size())), flatKnots(1, static_cast<int>(at.size()) + degree + 1),
          knots(1, static_cast<int>(at.size()) - degree + 1),
          multiplicities(1, static_cast<int>(at.size()) - degree + 1)
    {
        for (int i = 1; i <= parameters.Upper(); ++i)
            parameters(i) = at[i - 1];
        const double first = at.front(), last = at.back();
        // Averaged knots keep every span holding a grid point, so the system stays well posed.
        for (int k = 1; k <= knots.Upper(); ++k)
        {
            double sum = 0;
            for (int i = k; i < k + degree; ++i)
                sum += parameters(i);
            knots(k) = k == 1 ? first : k == knots.Upper() ? last : sum / degree;
            multiplicities(k) = k == 1 || k == knots.Upper() ? degree + 1 : 1;
        }
        BSplCLib::KnotSequence(knots, multiplicities, flatKnots);
    }
};

// Solves the interpolation along one direction for every row at once: `values` holds `points` rows of
// `dimension` numbers each, replaced by the rows of poles.
bool Interpolate(const Direction& along, int degree, int dimension, std::vector<double>& values)
{
    TColStd_Array1OfInteger contact(along.parameters.Lower(), along.parameters.Upper());
    contact.Init(0);
    int problem = 0;
    BSplCLib::Interpolate(degree, along.flatKnots, along.parameters, contact, dimension, values.front(),
                          problem);
    return problem == 0;
}
} // namespace

Handle(Geom_BSplineSurface)
    OcctGridInterpolation(const Handle(Geom_Surface)& surface, const std::vector<double>& us,
                          const std::vector<double>& vs, int degree)
{
    const auto rising = [](const std::vector<double>& at)
    { return std::adjacent_find(at.begin(), at.end(), std::greater_equal<double>()) == at.end(); };
    if (surface.IsNull() || degree < 1 || degree % 2 == 0 ||
        static_cast<int>(std::min(us.size(), vs.size())) <= degree || !rising(us) || !rising(vs))
        return {};
    const Direction u(us, degree), v(vs, degree);
    const int nu = static_cast<int>(us.size()), nv = static_cast<int>(vs.size());
    // The grid's points by u first: each row of u's interpolation is one whole line of constant u.
    std::vector<double> values(3 * static_cast<std::size_t>(nu) * nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
        {
            const gp_Pnt p = surface->Value(us[i], vs[j]);
            for (int k = 0; k < 3; ++k)
                values[(i * nv + j) * 3 + k] = p.Coord(k + 1);
        }
    if (!Interpolate(u, degree, 3 * nv, values))
        return {};
    std::vector<double> across(values.size());
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            for (int k = 0; k < 3; ++k)
                across[(j * nu + i) * 3 + k] = values[(i * nv + j) * 3 + k];
    if (!Interpolate(v, degree, 3 * nu, across))
        return {};
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
        {
            const double* p = &across[(j * nu + i) * 3];
            poles(i + 1, j + 1) = gp_Pnt(p[0], p[1], p[2]);
        }
    return new Geom_BSplineSurface(poles, u.knots, v.knots, u.multiplicities, v.multiplicities, degree,
                                   degree);
}
