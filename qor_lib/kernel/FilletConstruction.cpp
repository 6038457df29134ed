#include "kernel/FilletConstruction.h"

#include "kernel/IwFilletDefinitions.h"
#include "kernel/IwSweepRail.h"
#include "kernel/KernelContext.h"

#include <algorithm>
#include <functional>
#include <optional>

IwFilletExecutive* NewIwFilletExecutive(IwBrep* brep, long mode)
{
    return brep ? new IwFilletExecutive(*GetIwContext(), *brep, mode) : nullptr;
}

IwConstantDistanceFS* NewIwConstantDistanceFS(double tolerance, double angle1, double angle2, double distance,
                                              IwEdgeuse* edgeuse)
{
    return new IwConstantDistanceFS(*GetIwContext(), tolerance, angle1, angle2, distance, edgeuse);
}

IwConstantRadiusFS* NewIwConstantRadiusFS(double tolerance, double angle1, double angle2, double radius,
                                          IwEdgeuse* edgeuse, const double* second)
{
    return new IwConstantRadiusFS(*GetIwContext(), tolerance, angle1, angle2, radius, edgeuse,
                                  second ? std::optional<double>(*second) : std::nullopt);
}

IwVariableRadiusFS* NewIwVariableRadiusFS(double tolerance, double angle1, double angle2, IwEdgeuse* edgeuse,
                                          IwBSplineFilletLaw* law, long flag)
{
    return new IwVariableRadiusFS(*GetIwContext(), tolerance, angle1, angle2, 0, edgeuse, law, flag);
}

IwBSplineFilletLaw* NewIwBSplineFilletLaw(const std::vector<double>& parameters,
                                          const std::vector<double>& radii)
{
    if (parameters.empty() || parameters.size() != radii.size() ||
        std::adjacent_find(parameters.begin(), parameters.end(), std::greater_equal<double>()) !=
            parameters.end())
        return nullptr;
    return new IwBSplineFilletLaw(*GetIwContext(), parameters, radii);
}

IwCircularCrossSectionFSG* NewIwCircularCrossSectionFSG(bool flag1, double value, bool flag2, bool flag3)
{
    return new IwCircularCrossSectionFSG(*GetIwContext(), flag1, value, flag2, flag3);
}

IwLinearCrossSectionFSG* NewIwLinearCrossSectionFSG()
{
    return new IwLinearCrossSectionFSG(*GetIwContext());
}

IwBlendCurveCrossSectionFSG* NewIwBlendCurveCrossSectionFSG(unsigned continuity, double bulge)
{
    return new IwBlendCurveCrossSectionFSG(*GetIwContext(), continuity, bulge);
}

IwSweepRail* NewIwSweepRail(IwBSplineCurve* curve)
{
    return new IwSweepRail(*GetIwContext(), curve, 0, {0, 0, 1});
}
