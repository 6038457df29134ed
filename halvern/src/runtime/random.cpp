#include "runtime/random.h"

#include <cmath>

namespace
{
// xorshift64* state; thread-local so that pipeline threads never race on it.
thread_local uint64_t random_state = 1;
} // namespace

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
