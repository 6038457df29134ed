#include "platform/kernel/IwErrors.h"
#include "platform/kernel/NLib.h"

#include <cmath>
#include <string>

int N_appcu2(NLibWorkspace& workspace, const double centre[3], const double x[3], const double y[3], double radius,
             double angle, long pointCount, int mode, NLibCurve*& curve)
{
    curve = nullptr;
    if (pointCount < 2 || mode != 3 || !(radius > 0) || !(angle > 0))
        return 1;
    std::vector<double> points;
    for (long i = 0; i < pointCount; ++i)
    {
        const double a = angle * static_cast<double>(i) / static_cast<double>(pointCount - 1);
        for (int c = 0; c < 3; ++c)
            points.push_back(centre[c] + radius * (std::cos(a) * x[c] + std::sin(a) * y[c]));
    }
    // Equal angles between the points: uniform parameters.
    std::vector<double> parameters, knots;
    const long degree = std::min(3L, pointCount - 1);
    return N_fitcpa(points.data(), pointCount, 3, parameters) || N_fitkni(parameters, degree, knots) ||
           N_fitciu(workspace, points.data(), parameters, knots, degree, curve);
}

void E_seterr(int code, const char* routine)
{
    iwos_ErrorMessage(IW_ERR_GENERAL, routine, code, "fitting library error");
}
