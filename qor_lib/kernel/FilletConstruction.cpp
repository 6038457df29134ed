#include "kernel/FilletConstruction.h"

#include "platform/kernel/IwBSplineCurve.h"

#include "platform/kernel/IwFilletDefinitions.h"
#include "platform/kernel/IwSweepRail.h"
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
                                          IwFilletLaw* law, long flag)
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

IwBSplineFilletLaw* NewIwBSplineFilletLaw(const IwBSplineCurve* curve)
{
    if (!curve || curve->IsEmpty())
        return nullptr;
    const IwExtent1d interval = curve->GetNaturalInterval();
    IwTArray<double> knots;
    curve->GetKnots(knots);
    std::vector<double> breaks{interval.min};
    for (std::size_t i = 0; i < knots.GetSize(); ++i)
        if (knots[i] > breaks.back() && knots[i] < interval.max)
            breaks.push_back(knots[i]);
    breaks.push_back(interval.max);

    const long steps = curve->GetDegree() <= 1 ? 1 : 4 * curve->GetDegree();
    std::vector<double> parameters, radii;
    for (std::size_t span = 0; span + 1 < breaks.size(); ++span)
        for (long step = 0; step < steps; ++step)
            parameters.push_back(breaks[span] + (breaks[span + 1] - breaks[span]) * step / steps);
    parameters.push_back(interval.max);
    for (double t : parameters)
    {
        IwPoint3d point;
        if (curve->EvaluatePoint(t, point) != IW_SUCCESS)
            return nullptr;
        radii.push_back(point.y);
    }
    return NewIwBSplineFilletLaw(parameters, radii);
}

IwLinearFilletLaw* NewIwLinearFilletLaw(double start, double end)
{
    return new IwLinearFilletLaw(*GetIwContext(), start, end);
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
