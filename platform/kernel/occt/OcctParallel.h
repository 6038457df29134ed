#pragma once

#include <functional>

// Runs task(i) for i = 0, 1, ... up to count, spread over up to the calling
// thread's kernel parallelism (IwParallel.h), and stops as a loop would at the
// first task that returns false or throws: the index of that task (count when
// none did), or its exception raised again. Tasks after it may have run, or
// been skipped. The tasks touch OCCT objects only, never kernel objects, which
// belong to the calling thread.
int IwParallelFor(int count, const std::function<bool(int)>& task);

// Runs own() on the calling thread while beside() runs on one of the pool's threads with one thread less than the
// calling thread's parallelism, the caller's own being at work: together they keep to it. Once own() is done the
// caller takes tasks of the loops beside() spreads, so that beside() has the whole parallelism. Where no thread comes
// for beside() (on one thread, never), the caller runs it after own(), with its own parallelism. Returns when both
// have run, raising again the exception own(), else beside(), threw. As IwParallelFor's tasks, beside() touches
// OCCT objects only.
void IwRunBeside(const std::function<void()>& own, const std::function<void()>& beside);
