#include "objects/CurveFitServices.h"

CurveFitServices& GetCurveFitServices()
{
    static CurveFitServices services;
    return services;
}
