#pragma once

// Lets the calling thread's kernel work spread over the machine's physical cores for the scope's lifetime
// (at least as many as it already had), then gives the thread its own parallelism back: for steps whose
// parts are independent and which the calculating thread waits for anyway.

#include "platform/kernel/IwParallel.h"
#include "runtime/ThreadPool.h"

#include <algorithm>

class OnTheMachinesCores
{
public:
    OnTheMachinesCores() { IwSetThreadParallelism(std::max(m_Before, static_cast<int>(GetNumPhysicalProcessors()))); }
    ~OnTheMachinesCores() { IwSetThreadParallelism(m_Before); }
    OnTheMachinesCores(const OnTheMachinesCores&) = delete;
    OnTheMachinesCores& operator=(const OnTheMachinesCores&) = delete;

private:
    const int m_Before = IwThreadParallelism();
};
