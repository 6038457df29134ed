#include "mesh/open_table.h"

namespace
{
bool has_divisor(uint32_t n)
{
    uint32_t d = 3;
    while (uint64_t(d) * d < n && n % d != 0)
        d += 2;
    return n % d == 0;
}
} // namespace

uint32_t open_table_size(uint32_t min)
{
    uint64_t n = uint64_t(min < 3 ? 3 : min) | 1u;
    while (n <= UINT32_MAX && has_divisor(uint32_t(n)))
        n += 2;
    return n <= UINT32_MAX ? uint32_t(n) : 0;
}
