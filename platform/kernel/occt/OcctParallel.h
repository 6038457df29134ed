#pragma once

#include <functional>

// Runs task(i) for every i in [0, count), spread over up to the calling
// thread's kernel parallelism (IwParallel.h); the tasks touch OCCT objects
// only, never kernel objects, which belong to the calling thread. Every task
// runs; then the exception of the lowest-numbered task that threw is raised
// again on the calling thread.
void IwParallelFor(int count, const std::function<void(int)>& task);
