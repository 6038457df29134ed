/*
 * Derives the tolerances for a kernel merge from the operands' sizes and a level, and runs a
 * single merge with them. MergeAtLevel makes one attempt and doesn't move on to another level
 * itself.
 */
#include "factories/surfaces/MergeTolerances.h"

#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "platform/kernel/IwMerge.h"

#include <algorithm>

namespace
{
constexpr double c_AngleTolerance = 0.3490658503988659; // 20 degrees
}

void GetBooleanTolerances(IwBrep* a, IwBrep* b, int level, double& tolerance, double& angleTolerance)
{
    GetBooleanTolerances(GetRelativeTolerance(a, true), GetRelativeTolerance(b, true), level, tolerance,
                         angleTolerance);
}

void GetBooleanTolerances(double relativeA, double relativeB, int level, double& tolerance, double& angleTolerance)
{
    // The smaller operand tolerance governs: with 0.01 and 0.02, level 0 gives 0.01, level 1 gives
    // 0.005, level 2 gives 0.001 and level 3 gives 0.0002.
    tolerance = std::min(relativeA, relativeB);
    switch (level)
    {
    case 1:
        tolerance *= 0.5;
        break;
    case 2:
        tolerance /= 10;
        break;
    case 3:
        tolerance /= 50;
        break;
    default:
        break;
    }
    angleTolerance = c_AngleTolerance;
}

IwBrep* MergeAtLevel(IwBrep* a, IwBrep* b, int level, long operation)
{
    IwContext* context = GetIwContext();
    if (!a || !b || !context)
        return nullptr;
    double tolerance = 0, angle = 0;
    GetBooleanTolerances(a, b, level, tolerance, angle);
    IwMerge merge(*context, a, b, tolerance, angle);
    IwBrep* result = nullptr;
    if (merge.ManifoldBoolean(operation, result) != IW_SUCCESS)
        return nullptr;
    return result;
}
