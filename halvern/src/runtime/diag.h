// Diagnostics of the library on the standard streams, its log level and its
// process-wide switches.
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
