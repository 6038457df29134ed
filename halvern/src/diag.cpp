#include "diag.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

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

// xorshift64* state; thread-local so that pipeline threads never race on it.
thread_local uint64_t random_state = 1;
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

double random_uniform(double a, double b)
{
    uint64_t x = random_state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    random_state = x;
    return random_uniform_from(x * 0x2545F4914F6CDD1DULL, a, b);
}

double random_uniform_from(uint64_t r, double a, double b)
{
    const double value = a + double(r) * 0x1p-64 * (b - a);
    // Rounding can land on b itself (r near 2^64); the range stays half-open.
    return a < b && value >= b ? std::nextafter(b, a) : value;
}

int sleep_us(int32_t microseconds)
{
    return usleep(useconds_t(microseconds < 0 ? 0 : microseconds));
}
