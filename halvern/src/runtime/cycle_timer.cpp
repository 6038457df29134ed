#include "runtime/cycle_timer.h"

#include "runtime/diag.h"

#include <chrono>

uint64_t timer_cycles()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

double timer_report_cycles(const char* label, uint64_t start)
{
    const double seconds = double(timer_cycles() - start) * 1e-9;
    if (label && log_level != 0)
        print_info("%s: time=%.8f\n", label, seconds);
    return seconds;
}
