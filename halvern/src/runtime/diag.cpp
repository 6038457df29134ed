#include "runtime/diag.h"

#include <cstdarg>
#include <cstdio>
#include <string>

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
    // Formatted first and written in one call, so that output of another
    // thread cannot fall between the pieces of the line.
    va_list args;
    va_start(args, fmt);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    std::string message(size_t(length > 0 ? length : 0), '\0');
    std::vsnprintf(message.data(), message.size() + 1, fmt, args);
    va_end(args);
    std::fprintf(stderr, "%s(): %s, line %d of %s\n", func, message.c_str(), line, source_name);
    std::fflush(stderr);
}

void set_log_level(int32_t level)
{
    log_level = level;
}

void set_color_map_floor_white(int32_t flag)
{
    color_map_floor_white = flag;
}
