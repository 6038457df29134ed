#include "surfaces/surface_point.h"

#include <atomic>
#include <limits>

namespace
{
std::atomic<sfcdata_point_fn> installed{nullptr};

point3 no_point()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, inf};
}
} // namespace

void set_sfcdata_point_fn(sfcdata_point_fn fn)
{
    installed.store(fn, std::memory_order_release);
}

point3 sfcdata_point(const typed_data* surface, double* d1, double* d2, double u, double v)
{
    const sfcdata_point_fn fn = installed.load(std::memory_order_acquire);
    if (!surface || !fn)
        return no_point();
    return fn(surface, d1, d2, u, v);
}
