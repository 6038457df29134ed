// Diagnostics, the log level, wall-clock timers, random numbers and the
// process-wide switches of the library.
#pragma once

#include <atomic>
#include <cstdint>

// 0: only unconditional messages; 1: optional warnings, progress and
// statistics; 2: step-by-step progress of the bigpatch converter.
extern std::atomic<int32_t> log_level;
// While non-zero, the scalar colour maps show values at or below their
// lower bound as white.
extern std::atomic<int32_t> color_map_floor_white;

// Formatted text on standard error (print_warning) or standard output
// (print_info), flushed, with nothing added; returns the characters written.
int print_warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int print_info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// "<func>(): <message>, line <line> of halvern3d" and a newline on standard
// error, flushed.
void print_warning_line(const char* func, int line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

void set_log_level(int32_t level);
void set_color_map_floor_white(int32_t flag);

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

// A uniform value in [a, b).  Every thread draws from its own generator,
// which starts from the same state, so a thread's sequence is the same in
// every run.
double random_uniform(double a, double b);
// The value random_uniform makes of the generator's output r.
double random_uniform_from(uint64_t r, double a, double b);

int sleep_us(int32_t microseconds);
