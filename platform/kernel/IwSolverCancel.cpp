/*
 * Holds one cancel function per thread for solvers to poll; with none installed, a poll answers
 * false and the solve carries on.
 */
#include "platform/kernel/IwSolverCancel.h"

namespace
{
thread_local IwSolverCancelFunc t_cancelFunc = nullptr;
}

IwSolverCancelFunc SetIwGlobalSolverCancelFunc(IwSolverCancelFunc function)
{
    const IwSolverCancelFunc previous = t_cancelFunc;
    t_cancelFunc = function;
    return previous;
}

IwSolverCancelFunc GetIwGlobalSolverCancelFunc()
{
    return t_cancelFunc;
}

bool IwSolverCancelRequested()
{
    return t_cancelFunc && t_cancelFunc() != 0;
}
