// Phase timings of the long mesh operations, read from a monotonic clock.
#pragma once

#include <cstdint>

// A reading of the monotonic clock in nanoseconds.
uint64_t timer_cycles();
// Seconds since the start reading; with a label and a non-zero log level,
// first prints "<label>: time=<seconds>" on standard output.
double timer_report_cycles(const char* label, uint64_t start);
