/*
 * Extends a face list by the missing triangles of the quads and n-gons it touches, testing each
 * candidate against the input before adding it, and replaces the list once the new one is
 * complete.
 */
#include "conversion/face_list_siblings.h"

#include "conversion/quad_topology.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>

namespace
{
// The n-gon of face f, or -1.
int32_t ngon_of_face(const tri_mesh* mesh, int32_t f)
{
    const int32_t(*records)[2] = mesh->ngon_faces;
    const uint64_t n = shvec_size(records);
    // Needs the records in ascending triangle order.
    const auto it =
        std::lower_bound(records, records + n, f, [](const int32_t* r, int32_t key) { return r[0] < key; });
    return it != records + n && (*it)[0] == f ? (*it)[1] : -1;
}
} // namespace

int32_t face_list_add_quad_ngon_triangles(int32_t** list, const tri_mesh* mesh)
{
    const int32_t* in = *list;
    const uint64_t n = shvec_size(in);
    const int32_t nquad = int32_t(hvec_size(mesh->quads));
    lib_array<int32_t> out;
    if (!out.assign(in, size_t(n)))
        return -1;
    for (uint64_t i = 0; i < n; ++i)
    {
        const int32_t f = in[i];
        const int32_t q = nquad > 0 ? quad_of_face(mesh, nquad, f) : -1;
        if (q >= 0 && mesh->quad_tris)
        {
            // Takes whichever slot does not hold f: for {7, 8} and f = 8 that is 7.
            const int32_t other = mesh->quad_tris[q][0] == f ? mesh->quad_tris[q][1] : mesh->quad_tris[q][0];
            // The search needs the input ascending; it sees the input alone, not what was
            // appended.
            if (other >= 0 && !std::binary_search(in, in + n, other) && !out.push_back(other))
                return -1;
            continue;
        }
        const int32_t g = mesh->ngon_faces && mesh->ngon_tris ? ngon_of_face(mesh, f) : -1;
        if (g < 0 || uint64_t(g) >= shvec_size(mesh->ngons))
            continue;
        const int32_t count = int32_t(shvec_size(mesh->ngons[g])) - 2;
        for (int32_t k = 0; k < count; ++k)
        {
            const int32_t t = mesh->ngon_tris[g][k];
            if (t != f && !std::binary_search(in, in + n, t) && !out.push_back(t))
                return -1;
        }
    }
    // Repeats can still arise: for an n-gon of triangles 4, 5, 6 and the list {4, 5}, both add 6,
    // giving {4, 5, 6, 6} before the repeat goes.
    std::sort(out.begin(), out.end());
    out.truncate(size_t(std::unique(out.begin(), out.end()) - out.begin()));
    auto result = static_cast<int32_t*>(shvec_new(out.size(), sizeof(int32_t)));
    if (!result)
        return -1;
    std::copy(out.begin(), out.end(), result);
    // Released last, because in still refers to this list during the walk and a failed allocation
    // must leave it in place.
    shvec_free(*list);
    *list = result;
    return 0;
}
