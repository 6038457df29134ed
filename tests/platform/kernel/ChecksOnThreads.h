#pragma once

// Runs one check from several threads at once, for evaluation that keeps
// per-thread state.

#include <functional>
#include <thread>
#include <vector>

// check(thread, step) for steps 0 .. steps-1 on each of threadCount threads at
// once; the number of failed checks of each thread.
inline std::vector<int> FailuresOnThreads(int threadCount, int steps,
                                          const std::function<bool(int, int)>& check)
{
    std::vector<int> failures(size_t(threadCount), 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < threadCount; ++k)
        threads.emplace_back(
            [&, k]
            {
                for (int step = 0; step < steps; ++step)
                    failures[size_t(k)] += check(k, step) ? 0 : 1;
            });
    for (std::thread& thread : threads)
        thread.join();
    return failures;
}
