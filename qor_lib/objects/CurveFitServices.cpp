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
