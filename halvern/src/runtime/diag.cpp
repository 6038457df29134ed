#include "runtime/diag.h"

#include <cstdarg>
#include <cstdio>

std::atomic<int32_t> log_level{0};
std::atomic<int32_t> color_map_floor_white{1};

namespace
{
// The name under which the library's messages give their source.
constexpr const char* source_name = "halvern3d";

int vprint_flushed(FILE* stream, const char* fmt, va_list args)
{
    const int written = std::vfprintf(stream, fmt, args);
    std::fflush(stream);
    return written;
}
} // namespace

int print_warning(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int written = vprint_flushed(stderr, fmt, args);
    va_end(args);
    return written;
}

int print_info(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int written = vprint_flushed(stdout, fmt, args);
    va_end(args);
    return written;
}

void print_warning_line(const char* func, int line, const char* fmt, ...)
{
    // The stream stays locked for the whole line, so that output of another
    // thread cannot fall between its pieces.
    va_list args;
    va_start(args, fmt);
    flockfile(stderr);
    std::fprintf(stderr, "%s(): ", func);
    std::vfprintf(stderr, fmt, args);
    std::fprintf(stderr, ", line %d of %s\n", line, source_name);
    funlockfile(stderr);
    std::fflush(stderr);
    va_end(args);
}

void set_log_level(int32_t level)
{
    log_level = level;
}

void set_color_map_floor_white(int32_t flag)
{
    color_map_floor_white = flag;
}
