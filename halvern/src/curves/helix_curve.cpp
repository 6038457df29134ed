#include "curves/helix_curve.h"

#include "runtime/alloc.h"
#include "runtime/byte_stream.h"

#include <cmath>

namespace
{
void set(double* out, double x, double y, double z)
{
    out[0] = x, out[1] = y, out[2] = z;
}
} // namespace

void helixf(double* out, double t, void* data)
{
    const auto h = static_cast<const helix_data*>(data);
    if (!h)
        return set(out, 0, 0, 0);
    set(out, h->radius * std::cos(h->omega * t), h->radius * std::sin(h->omega * t), h->rise * t);
}

void helixfp(double* out, double t, void* data)
{
    const auto h = static_cast<const helix_data*>(data);
    if (!h)
        return set(out, 0, 0, 0);
    const double rw = h->radius * h->omega;
    set(out, -rw * std::sin(h->omega * t), rw * std::cos(h->omega * t), h->rise);
}

void helixfpp(double* out, double t, void* data)
{
    const auto h = static_cast<const helix_data*>(data);
    if (!h)
        return set(out, 0, 0, 0);
    const double rww = h->radius * h->omega * h->omega;
    set(out, -rww * std::cos(h->omega * t), -rww * std::sin(h->omega * t), 0);
}

int32_t helix_data_write(byte_sink& out, const void* data)
{
    const auto h = static_cast<const helix_data*>(data);
    if (!h)
        return -1;
    out.i32(int32_t(sizeof(helix_data)));
    out.f64(h->radius);
    out.f64(h->omega);
    out.f64(h->rise);
    return out.ok() ? 0 : -1;
}

int32_t helix_data_read(byte_source& in, void* buffer, int32_t size, int32_t)
{
    auto h = static_cast<helix_data*>(buffer);
    if (!h || size != int32_t(sizeof(helix_data)))
        return -1;
    return in.f64(&h->radius) && in.f64(&h->omega) && in.f64(&h->rise) ? 0 : -1;
}

void helix_data_free(void* data)
{
    lib_free(data);
}

void* helix_data_copy(const void* data)
{
    return data ? mem_dup(data, 1, sizeof(helix_data)) : nullptr;
}
