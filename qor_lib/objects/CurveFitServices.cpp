#include "objects/CurveFitServices.h"

CurveFitServices& GetCurveFitServices()
{
    static CurveFitServices services;
    return services;
}

bool MakeCurvesCompatibleByApproximation(std::vector<IwBSplineCurve*>& curves, double tolerance, int mode)
{
    auto hook = GetCurveFitServices().makeCurvesCompatibleByApproximation;
    return hook && hook(curves, tolerance, mode);
}

bool RefitCurves(const std::vector<IwBSplineCurve*>& curves, double endTolerance, double innerTolerance,
                 std::vector<IwBSplineCurve*>& output)
{
    auto hook = GetCurveFitServices().refitCurves;
    return hook && hook(curves, endTolerance, innerTolerance, output);
}
