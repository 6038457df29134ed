#pragma once

#include <functional>

// Runs task(i) for i = 0, 1, ... up to count, spread over up to the calling
// thread's kernel parallelism (IwParallel.h), and stops as a loop would at the
// first task that returns false or throws: the index of that task (count when
// none did), or its exception raised again. Tasks after it may have run, or
// been skipped. The tasks touch OCCT objects only, never kernel objects, which
// belong to the calling thread.
int IwParallelFor(int count, const std::function<bool(int)>& task);
