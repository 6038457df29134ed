// Lofting compatible sections: the surface interpolates, for every control-point
// index, the sections' homogeneous control points at the loft parameters. The
// sections are thereby exact iso-curves of the surface.
#include "platform/kernel/NLib.h"
#include "platform/kernel/NLibSupport.h"

#include <math_Gauss.hxx>
#include <math_Matrix.hxx>

#include <algorithm>

int N_ascgsu(NLibWorkspace& workspace, const std::vector<const NLibCurve*>& sections,
             const std::vector<double>& parameters, const std::vector<double>& knots, long degree, int direction,
             NLibSurface*& surface)
{
    surface = nullptr;
    const long count = static_cast<long>(sections.size());
    if (count < 2 || parameters.size() != sections.size() || !Increasing(parameters) || (direction != 1 && direction != 2) ||
        static_cast<long>(knots.size()) != count + degree + 1 ||
        std::any_of(sections.begin(), sections.end(), [](auto* s) { return !s; }))
        return 1;
    const NLibCurve& first = *sections.front();
    for (const NLibCurve* s : sections)
        if (s->degree != first.degree || s->controlCount != first.controlCount || s->knots != first.knots)
            return 1;
    return NLibGuard([&] {
        math_Matrix A(1, count, 1, count, 0.0);
        std::array<std::vector<double>, 3> ders;
        for (long r = 0; r < count; ++r)
        {
            const long start = BasisDerivatives(knots, degree, count, parameters[r], ders);
            for (long j = 0; j <= degree; ++j)
                A(r + 1, start + j + 1) = ders[0][j];
        }
        math_Gauss gauss(A);
        if (!gauss.IsDone())
            return false;
        const long along = first.controlCount;
        const bool acrossU = direction == 1;
        NLibSurface* result =
            acrossU ? S_getsur(workspace, count, along, degree, first.degree, count + degree + 1,
                               static_cast<long>(first.knots.size()))
                    : S_getsur(workspace, along, count, first.degree, degree, static_cast<long>(first.knots.size()),
                               count + degree + 1);
        if (!result)
            return false;
        (acrossU ? result->knotsU : result->knotsV) = knots;
        (acrossU ? result->knotsV : result->knotsU) = first.knots;
        result->rational = std::any_of(sections.begin(), sections.end(), [](auto* s) { return s->rational; });
        math_Vector b(1, count), x(1, count);
        for (long k = 0; k < along; ++k)
            for (int c = 0; c < 4; ++c)
            {
                for (long r = 0; r < count; ++r)
                    b(r + 1) = sections[r]->points[4 * k + c];
                gauss.Solve(b, x);
                for (long r = 0; r < count; ++r)
                {
                    const long index = acrossU ? r + count * k : k + along * r;
                    result->points[4 * index + c] = x(r + 1);
                }
            }
        for (long i = 0; i < result->countU * result->countV; ++i)
            if (!(result->points[4 * i + 3] > 0))
                return false;
        surface = result;
        return true;
    });
}
