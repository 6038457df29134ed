#include "commands/CalculationParallelism.h"

#include "platform/kernel/IwParallel.h"
#include "runtime/ThreadPool.h"

#include <algorithm>

CalculationParallelism::CalculationParallelism() : m_Before(IwThreadParallelism())
{
    IwSetThreadParallelism(std::max(m_Before, static_cast<int>(GetNumPhysicalProcessors())));
}

CalculationParallelism::~CalculationParallelism()
{
    IwSetThreadParallelism(m_Before);
}
