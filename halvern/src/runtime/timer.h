// Wall-clock timing of the library's progress lines, and its sleep.
#pragma once

#include <cstdint>

// A reading of the calendar clock.
struct timer_reading
{
    uint32_t sec; // whole seconds
    int64_t nsec; // nanoseconds within the second
};

timer_reading timer_now();
// Seconds since the start reading; with a label, first prints
// "<label>: time=<seconds>" on standard output.
double timer_elapsed(const char* label, uint32_t start_sec, int64_t start_nsec);
// Seconds between two readings.
double timer_difference(timer_reading start, timer_reading end);

// Suspends the calling thread; returns usleep's result.
int sleep_us(int32_t microseconds);
