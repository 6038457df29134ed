#include "curves/mesh_vector_services.h"

#include "curves/cedge.h"
#include "curves/tri_mesh_bbox.h"
#include "curves/tri_mesh_transform.h"
#include "curves/typed_data.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
constexpr double inf = INFINITY;

void** words(void* record)
{
    return static_cast<void**>(record);
}

void free_words(void* record, std::initializer_list<int> which)
{
    for (int k : which)
        lib_free(words(record)[k]);
}

// What an entity record owns beside itself, by its IGES type.
void free_entity(int32_t type, void* record)
{
    switch (type)
    {
    case 102:
    case 308:
    case 509:
    case 514:
        free_words(record, {1, 2});
        break;
    case 126:
        free_words(record, {3, 4});
        break;
    case 128:
        free_words(record, {5, 6, 7});
        break;
    case 141:
        free_words(record, {2, 3, 4});
        break;
    case 143:
    case 144:
    case 510:
        free_words(record, {2});
        break;
    case 186:
        free_words(record, {2, 3});
        break;
    case 502:
        free_words(record, {1});
        break;
    case 504:
        free_words(record, {1, 2, 3, 4, 5});
        break;
    case 508:
    {
        free_words(record, {1, 2, 3, 4});
        // The loop's edge lists: as many entries as the count in its first word.
        const int32_t n = *static_cast<const int32_t*>(record);
        auto a = static_cast<void**>(words(record)[6]);
        auto b = static_cast<void**>(words(record)[7]);
        for (int32_t j = 0; j < n; ++j)
        {
            if (a)
                lib_free(a[j]);
            if (b)
                lib_free(b[j]);
        }
        free_words(record, {6, 7, 5});
        break;
    }
    default:
        break;
    }
}

bool edge_on_boundary(const cedge* c, double b)
{
    return c && c->type == SEG_LIN && c->p0[1] == b && c[c->last].p1[1] == b;
}
} // namespace

int32_t tmeshv_apply_instances(tri_mesh* const* meshes, const double m[12])
{
    int32_t rc = 0;
    for (uint64_t i = 0; i < hvec_size(meshes); ++i)
        if (meshes[i] && tri_mesh_transform(meshes[i], m) != 0)
            rc = -1;
    return rc;
}

void tmeshv_common_bbox(double out[6], tri_mesh* const* meshes)
{
    double lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    const uint64_t n = meshes ? hvec_size(meshes) : 0;
    bool any = false;
    for (uint64_t i = 0; i < n; ++i)
    {
        if (!meshes[i])
            continue;
        double box[6];
        if (tri_mesh_bbox(box, meshes[i], 0, 1, 1) != 0)
            continue;
        any = true;
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(lo[k], box[2 * k]);
            hi[k] = std::max(hi[k], box[2 * k + 1]);
        }
    }
    if (any)
    {
        double H = 0;
        for (int k = 0; k < 3; ++k)
            if (std::isfinite(hi[k] - lo[k]))
                H = std::max(H, hi[k] - lo[k]);
        for (int k = 0; k < 3; ++k)
            if (H > 0 && (hi[k] - lo[k]) / H < 0.001)
                hi[k] += H / 2;
        for (uint64_t i = 0; i < n; ++i)
            if (tri_mesh* m = meshes[i])
                for (int k = 0; k < 3; ++k)
                {
                    m->bbox_min[k] = lo[k];
                    m->bbox_max[k] = hi[k];
                    m->center[k] = (lo[k] + hi[k]) / 2;
                }
    }
    for (int k = 0; k < 3; ++k)
    {
        out[2 * k] = lo[k];
        out[2 * k + 1] = hi[k];
    }
}

cedge* tri_mesh_find_lofted_boundary_edge(const tri_mesh* mesh, const sfcdata* sfc)
{
    const sfcdata* own = mesh ? mesh->sfcdata : nullptr;
    if (!own || !sfc || (own->code != 30 && own->code != 32) || !own->payload)
        return nullptr;
    auto curves = static_cast<cedge* const*>(own->payload);
    auto as_typed = [](const void* s) { return static_cast<const typed_data*>(s); };
    double b;
    if (curves[0] && curves[0]->sfcdata && typed_data_equal(as_typed(curves[0]->sfcdata), as_typed(sfc)))
        b = 0;
    else if (curves[1] && curves[1]->sfcdata && typed_data_equal(as_typed(curves[1]->sfcdata), as_typed(sfc)))
        b = 1;
    else
        return nullptr;
    const tri_mesh_edge_curve* e = mesh->edge_curves;
    // Entries beyond the first of several equal parts repeat them.
    const int64_t parts = e ? hvec_header_of(e)->extra1 : 1;
    const uint64_t count = e ? hvec_size(e) / uint64_t(parts > 1 ? parts : 1) : 0;
    for (uint64_t i = 0; i < count; ++i)
        if (edge_on_boundary(e[i].curve, b))
            return e[i].curve;
    return nullptr;
}

void iges_entity_list_free(iges_entity_list* list)
{
    if (!list)
        return;
    for (int32_t i = 0; list->records && list->headers && i < list->count; ++i)
    {
        void* record = list->records[i];
        if (!record)
            continue;
        if (list->headers[i].type == 127)
        {
            cedge_free(static_cast<cedge*>(record));
            continue;
        }
        free_entity(list->headers[i].type, record);
        lib_free(record);
    }
    lib_free(list->headers);
    lib_free(list->records);
    list->headers = nullptr;
    list->records = nullptr;
    list->count = 0;
}
