/*
 * Reads the calendar clock, subtracts readings and reports elapsed seconds; an interval also
 * contains any change made to the clock between its two readings.
 */
#include "runtime/timer.h"

#include <cstdio>
#include <ctime>
#include <unistd.h>

timer_reading timer_now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return {uint32_t(now.tv_sec), int64_t(now.tv_nsec)};
}

double timer_difference(timer_reading start, timer_reading end)
{
    const double seconds = double(int64_t(end.sec) - int64_t(start.sec));
    if (end.nsec >= start.nsec)
        return seconds + double(end.nsec - start.nsec) * 1e-9;
    // Borrows a second when the nanoseconds run backwards: 1 s 900000000 ns to 3 s 100000000 ns
    // gives 2 - 1 + 0.2 = 1.2.
    return seconds - 1 + double(end.nsec + 1000000000 - start.nsec) * 1e-9;
}

double timer_elapsed(const char* label, uint32_t start_sec, int64_t start_nsec)
{
    const double elapsed = timer_difference({start_sec, start_nsec}, timer_now());
    if (label)
    {
        std::printf("%s: time=%f\n", label, elapsed);
        std::fflush(stdout);
    }
    return elapsed;
}

int sleep_us(int32_t microseconds)
{
    return usleep(useconds_t(microseconds < 0 ? 0 : microseconds));
}
