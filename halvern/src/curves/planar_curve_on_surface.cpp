#include "curves/planar_curve_on_surface.h"

#include "curves/cedge.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "meshio/off_format.h"
#include "runtime/alloc.h"
#include "runtime/byte_stream.h"

#include <atomic>

namespace
{
std::atomic<cedge_point_fn> installed{nullptr};
std::atomic<planar_curve_uv_fn> installed_uv{nullptr};
} // namespace

void set_planar_curve_on_surface_uv_fn(planar_curve_uv_fn f)
{
    installed_uv.store(f);
}

bool planar_curve_on_surface_uv(double uv[2], double t, const planar_curve_on_surface_data* data)
{
    const planar_curve_uv_fn f = installed_uv.load();
    return f && data && f(uv, t, data);
}

void set_planar_curve_on_surface_fn(cedge_point_fn f)
{
    installed.store(f);
}

planar_curve_on_surface_data* planar_curve_on_surface_of(const cedge* seg)
{
    const cedge_point_fn f = installed.load();
    if (!f || seg->type != SEG_FUNCTION || seg->n < 1 || !seg->data)
        return nullptr;
    void* const* slots = static_cast<void* const*>(seg->data);
    if (reinterpret_cast<cedge_point_fn>(slots[0]) != f)
        return nullptr;
    return static_cast<planar_curve_on_surface_data*>(slots[seg->n + FN_DATA]);
}

void planar_curve_on_surface_data_free(void* data)
{
    auto d = static_cast<planar_curve_on_surface_data*>(data);
    if (!d)
        return;
    tri_mesh_destroy(d->mesh, TM_FREE_ALL);
    lib_free(d);
}

void* planar_curve_on_surface_data_copy(const void* data)
{
    auto src = static_cast<const planar_curve_on_surface_data*>(data);
    if (!src)
        return nullptr;
    auto copy = static_cast<planar_curve_on_surface_data*>(mem_dup(src, 1, sizeof(*src)));
    if (copy)
        copy->mesh = src->mesh ? tri_mesh_clone(src->mesh) : nullptr;
    return copy;
}

namespace
{
constexpr int32_t record_size = int32_t(sizeof(planar_curve_on_surface_data));
constexpr int record_doubles = (record_size - 8) / 8;

// The doubles after the mesh word, in their order in the record.
double* record_values(planar_curve_on_surface_data* d)
{
    return d->start_uv;
}
static_assert(offsetof(planar_curve_on_surface_data, start_uv) == 8);
} // namespace

bool planar_curve_on_surface_data_storable(const void* data)
{
    auto d = static_cast<const planar_curve_on_surface_data*>(data);
    return !d || !d->mesh || off_can_write(d->mesh, 0, true);
}

int32_t planar_curve_on_surface_data_write(byte_sink& out, const void* data)
{
    auto d = static_cast<const planar_curve_on_surface_data*>(data);
    if (!d || !planar_curve_on_surface_data_storable(d))
        return -1;
    out.i32(record_size);
    out.u64(d->mesh ? 1 : 0);
    out.f64s(record_values(const_cast<planar_curve_on_surface_data*>(d)), record_doubles);
    if (d->mesh && !off_write_mesh_to(d->mesh, out))
        return -1;
    return out.ok() ? 0 : -1;
}

int32_t planar_curve_on_surface_data_read(byte_source& in, void* buffer, int32_t size, int32_t depth)
{
    auto d = static_cast<planar_curve_on_surface_data*>(buffer);
    uint64_t has_mesh;
    if (!d || size != record_size || !in.u64(&has_mesh) || !in.f64s(record_values(d), record_doubles))
        return -1;
    d->mesh = nullptr;
    if (!has_mesh)
        return 0;
    tri_mesh* mesh = off_read_mesh_from(in, depth + 1);
    if (!mesh || tri_mesh_build_edges(mesh, 1) < 0)
    {
        tri_mesh_destroy(mesh, TM_FREE_ALL);
        return -1;
    }
    d->mesh = mesh;
    return 0;
}
